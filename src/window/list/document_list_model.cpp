/*
 * Presents the result of a fetch as a table while holding little more than object ids. rearrange()
 * fetches the ids for the current predicate and sort order, data() has documentAt() read a
 * document when a cell needs it, and displayValue() turns it into text. read_ caches the documents
 * and rowsById_ maps ids back to rows; both derive from ids_, so whatever replaces ids_ has to
 * clear them inside the same model reset.
 */
#include "window/list/document_list_model.h"

#include "foundation/pasteboard_items.h"
#include "model/document_display_values.h"
#include "uikit/localize.h"

#include <QLocale>
#include <QMimeData>

#include <algorithm>

namespace qd {

namespace {

// Rows read for display are few (a window's worth); a long scroll should not keep them all.
constexpr size_t kMaxReadRecords = 4096;

QString textOrEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }

QString shortDate(const std::optional<QDateTime>& date) {
  return date ? QLocale().toString(date->date(), QLocale::ShortFormat) : QString();
}

}  // namespace

DocumentListModel::DocumentListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Ids and cached documents belong to the old context, so all go. The table stays empty until
// rearrange() is called.
void DocumentListModel::setContext(ObjectContext* context) {
  beginResetModel();
  context_ = context;
  ids_.clear();
  rowsById_.clear();
  read_.clear();
  endResetModel();
}

void DocumentListModel::setCurrencyCode(const QString& code) {
  currencyCode_ = code;
  // The signal names a range of columns, so the net column, whose title carries the currency too,
  // has to lie between amount and tax.
  Q_EMIT headerDataChanged(Qt::Horizontal, AmountColumn, TaxColumn);
}

// The fetch comes before the reset: when it fails, the error is returned and the rows shown so far
// stay untouched. Without a context the list becomes empty, which counts as success.
std::optional<StoreError> DocumentListModel::rearrange() {
  std::vector<ObjectId> ids;
  if (context_) {
    FetchRequest request(QStringLiteral("DocumentSchema"));
    request.predicate = predicate_;
    request.sortDescriptors = sortDescriptors_;
    StoreError error;
    std::optional<std::vector<ObjectId>> fetched = context_->fetchObjectIds(request, &error);
    if (!fetched) return error;
    ids = std::move(*fetched);
  }
  beginResetModel();
  ids_ = std::move(ids);
  rowsById_.clear();
  read_.clear();
  endResetModel();
  return std::nullopt;
}

// Ids 7, 3 and 9 of one entity in rows 0 to 2 are sorted to (3,1), (7,0), (9,2). Looking for 7
// finds row 0; looking for 5 also stops at 7, the ids differ, and the result is -1.
int DocumentListModel::rowOfObject(ObjectId id) const {
  const auto byId = [](const std::pair<ObjectId, int>& a, const std::pair<ObjectId, int>& b) {
    return std::pair(a.first.entity, a.first.row) < std::pair(b.first.entity, b.first.row);
  };
  // Made on first use, as one sorted array: a refilter shows its rows without it, and a hash
  // of 100 000 nodes costs more to free and to build than the fetch it follows.
  if (rowsById_.empty() && !ids_.empty()) {
    rowsById_.reserve(ids_.size());
    for (size_t row = 0; row < ids_.size(); ++row) rowsById_.emplace_back(ids_[row], static_cast<int>(row));
    std::sort(rowsById_.begin(), rowsById_.end(), byId);
  }
  // The 0 is a filler: byId compares the ids and ignores the row.
  const auto found = std::lower_bound(rowsById_.begin(), rowsById_.end(), std::pair(id, 0), byId);
  return found == rowsById_.end() || found->first != id ? -1 : found->second;
}

// Null without a context, for a row out of range, and for an id whose object is gone or is not a
// document. Callers have to check.
DocumentPtr DocumentListModel::documentAt(int row) const {
  if (!context_ || row < 0 || row >= static_cast<int>(ids_.size())) return nullptr;
  const ObjectId id = ids_[row];
  if (auto found = read_.find(id); found != read_.end()) return found->second;
  DocumentPtr document = std::dynamic_pointer_cast<DocumentSchema>(context_->existingObject(id));
  if (!document) return nullptr;
  // The cache is emptied as a whole and not entry by entry: with 4096 documents held, the next new
  // one clears the map and becomes its only entry. Rows still on screen are read again when they
  // are next asked for.
  if (read_.size() >= kMaxReadRecords) read_.clear();
  read_.emplace(id, document);
  return document;
}

// Runs the fetch anew and does not go through ids_, so the result follows the store as it is now
// and can differ from the rows shown. It is empty without a context or when the fetch fails, and
// it leaves the cache alone.
DocumentList DocumentListModel::allDocuments() const {
  DocumentList documents;
  if (!context_) return documents;
  // One statement for all of them: read row by row, a long list would cost a query per row.
  FetchRequest request(QStringLiteral("DocumentSchema"));
  request.predicate = predicate_;
  request.sortDescriptors = sortDescriptors_;
  request.valuesOnFirstUse = false;  // its callers act on every document (share, commands)
  std::optional<std::vector<RecordPtr>> records = context_->execute(request, nullptr);
  documents.reserve(records ? records->size() : 0);
  for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{}))
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(std::move(document));
  return documents;
}

// Repaints the row where it stands. A change that affects sorting or the predicate moves or
// removes the row only with the next rearrange(). An id that is not listed is ignored.
void DocumentListModel::updateRowOfObject(ObjectId id) {
  const int row = rowOfObject(id);
  if (row < 0) return;
  Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// A selected row arrives as one index per column, so rows are collected once and put in list
// order: cells (5,0), (5,1) and (2,0) give rows 2 and 5. With a null result the view starts no
// drag.
QMimeData* DocumentListModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  for (const QModelIndex& index : indexes)
    if (index.isValid() && std::find(rows.begin(), rows.end(), index.row()) == rows.end()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return dragData_ && !rows.empty() ? dragData_(rows) : nullptr;
}

QStringList DocumentListModel::mimeTypes() const {
  return {QStringLiteral("text/uri-list"), kOwnPasteboardType};
}

int DocumentListModel::rowCount(const QModelIndex& parent) const {
  // A table has no rows below its cells, so a valid parent gives 0.
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int DocumentListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

Qt::ItemFlags DocumentListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QVariant DocumentListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(ids_.size())) return {};
  // Answered before documentAt(), so that asking for ids reads no document from the store.
  if (role == ObjectIdRole) return QVariant::fromValue(ids_[index.row()]);
  DocumentPtr document = documentAt(index.row());
  if (!document) return {};
  if (role == DocumentRole) return QVariant::fromValue(document);
  if (role == Qt::DisplayRole) return displayValue(*document, index.column());
  // Right alignment goes by column range, so the money columns have to stay next to each other
  // from gross to tax.
  if (role == Qt::TextAlignmentRole && index.column() >= GrossColumn && index.column() <= TaxColumn)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant DocumentListModel::displayValue(const DocumentSchema& document, int column) const {
  switch (column) {
    // The document and provider columns both show the contact's title.
    case DocumentColumn:
    case ProviderColumn:
      return textOrEmpty(document.qyContactTitle());
    case DateColumn:
      return dateString(document);
    case TitleColumn:
      return textOrEmpty(document.text(QStringLiteral("title")));
    case CategoryColumn:
      return textOrEmpty(document.qyCategoryTitle());
    case GrossColumn:
      return textOrEmpty(grossWithCurrencyString(document));
    case AmountColumn:
      return textOrEmpty(amountString(document));
    case NetColumn:
      return textOrEmpty(netString(document));
    case TaxColumn:
      return textOrEmpty(taxString(document));
    case PaymentDateColumn:
      return shortDate(document.qyPaymentDate());
    case ReferenceColumn:
      // The reference column shows the record's "name" text; its "title" text belongs to the title
      // column.
      return textOrEmpty(document.text(QStringLiteral("name")));
    default:
      return {};
  }
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The text is localised before the code goes in, so a translation can place it freely. "Amount
  // in %@" with EUR becomes "Amount in EUR"; arg() would not recognise this placeholder.
  const auto inCurrency = [this](const QString& format) { return localize(format).replace(QStringLiteral("%@"), currencyCode_); };
  switch (section) {
    case DocumentColumn: return localize(QStringLiteral("Document"));
    case DateColumn: return localize(QStringLiteral("Date"));
    case ProviderColumn: return localize(QStringLiteral("Provider"));
    case TitleColumn: return localize(QStringLiteral("Title"));
    case CategoryColumn: return localize(QStringLiteral("Category"));
    case GrossColumn: return localize(QStringLiteral("Gross"));
    case AmountColumn: return inCurrency(QStringLiteral("Amount in %@"));
    case NetColumn: return inCurrency(QStringLiteral("Net in %@"));
    case TaxColumn: return inCurrency(QStringLiteral("Tax in %@"));
    case PaymentDateColumn: return localize(QStringLiteral("Payment Date"));
    case ReferenceColumn: return localize(QStringLiteral("Reference"));
    default: return {};
  }
}

}  // namespace qd
