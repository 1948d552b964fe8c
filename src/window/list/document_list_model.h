// DocumentListModel: the documents of the list, one row each, in the list's order. A fetch
// gives only the ordered object ids (the order is made in SQL); a row's record is read when
// the row is shown, from the context, so a list of 100 000 documents never loads them all and
// shows unsaved changes. Column 0 carries the document for the list's cells; the others are
// the table variant's values. Free of widgets. Main thread only (the main context's queue).

#ifndef QUILLDESK_WINDOW_LIST_DOCUMENT_LIST_MODEL_H_
#define QUILLDESK_WINDOW_LIST_DOCUMENT_LIST_MODEL_H_

#include "model/document_schema.h"
#include "platform/store/fetch_request.h"
#include "platform/store/object_context.h"
#include "platform/store/store_error.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qd {

using DocumentPtr = std::shared_ptr<DocumentSchema>;
using DocumentList = std::vector<DocumentPtr>;

class DocumentListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    DocumentColumn,  // the list's cell
    DateColumn,
    ProviderColumn,
    TitleColumn,
    CategoryColumn,
    GrossColumn,  // in the document's own currency
    AmountColumn,  // the gross in the library's currency
    NetColumn,
    TaxColumn,
    PaymentDateColumn,
    ReferenceColumn,
    ColumnCount
  };
  // The row's DocumentPtr, and its ObjectId.
  static constexpr int DocumentRole = Qt::UserRole + 1;
  static constexpr int ObjectIdRole = Qt::UserRole + 2;

  explicit DocumentListModel(QObject* parent = nullptr);

  void setContext(ObjectContext* context);
  ObjectContext* context() const { return context_; }
  const std::optional<Predicate>& predicate() const { return predicate_; }
  void setPredicate(std::optional<Predicate> predicate) { predicate_ = std::move(predicate); }
  const std::vector<SortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
  void setSortDescriptors(std::vector<SortDescriptor> sort) { sortDescriptors_ = std::move(sort); }
  // The code the amount, net and tax titles name ("Amount in %@").
  void setCurrencyCode(const QString& code);

  // Fetches the rows again with the predicate and the order. On a failed fetch the rows stay
  // as they were and the error is returned.
  std::optional<StoreError> rearrange();

  const std::vector<ObjectId>& objectIds() const { return ids_; }
  // -1 when the list does not hold it.
  int rowOfObject(ObjectId id) const;
  // Nothing for a row out of range or a record that has gone.
  DocumentPtr documentAt(int row) const;
  // Every listed document, in order, read by one fetch; for the few callers that act on all.
  DocumentList allDocuments() const;
  // The row of the record repaints (its values changed).
  void updateRowOfObject(ObjectId id);

  // The clipboard data of dragged rows; without one rows are not dragged.
  using DragData = std::function<QMimeData*(const std::vector<int>& rows)>;
  void setDragData(DragData data) { dragData_ = std::move(data); }
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  QStringList mimeTypes() const override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QVariant displayValue(const DocumentSchema& document, int column) const;

  ObjectContext* context_ = nullptr;
  std::optional<Predicate> predicate_;
  std::vector<SortDescriptor> sortDescriptors_;
  std::vector<ObjectId> ids_;
  mutable std::vector<std::pair<ObjectId, int>> rowsById_;  // by id, made on demand (rowOfObject)
  // The records of the rows read so far; dropped at each fetch and when it grows large.
  mutable std::unordered_map<ObjectId, DocumentPtr> read_;
  QString currencyCode_;
  DragData dragData_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_DOCUMENT_LIST_MODEL_H_
