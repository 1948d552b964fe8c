// VXDocumentListArrayController: the documents the list shows (its model), the list's
// selection, and the detail switch: what the detail area beside the list hosts. One selected
// document gets the document detail (the PDF view), several or none the dashboard over them,
// an empty list the placeholder. The detail controllers are made on first need through the
// factories registered for their role and kept for the controller's life, so each keeps its
// state between switches. It also writes documents to the clipboard for copying and dragging.
// Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_VX_DOCUMENT_LIST_ARRAY_CONTROLLER_H_
#define QUILLDESK_WINDOW_LIST_VX_DOCUMENT_LIST_ARRAY_CONTROLLER_H_

#include "foundation/interface_notifications.h"
#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"
#include "window/list/document_list_model.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace qd {

class VXLedraLibrary;

class VXDocumentListArrayController : public QObject {
  Q_OBJECT

 public:
  // The detail area's controllers. The document detail is given the selected document
  // (a DocumentPtr as represented object, nothing otherwise); the dashboard this array
  // controller (a VXDocumentListArrayController*, nothing otherwise), whose currentDocuments()
  // it shows; the placeholder nothing.
  enum class DetailRole { Document, Dashboard, Placeholder };
  using DetailFactory = std::function<std::unique_ptr<VXViewController>()>;
  // Replaces the role's factory for array controllers made from now on; without one a role
  // gets an empty view (the placeholder its own).
  static void registerDetailViewController(DetailRole role, DetailFactory factory);

  explicit VXDocumentListArrayController(QObject* parent = nullptr);
  ~VXDocumentListArrayController() override;

  DocumentListModel* model() const { return model_; }
  QItemSelectionModel* selectionModel() const { return selection_; }
  void setLibrary(const std::shared_ptr<VXLedraLibrary>& library);

  VXViewController* detailViewController();
  VXViewController* dashboardViewController();
  VXViewController* placeholderViewController();
  VXView* destinationView() const { return destinationView_; }
  void setDestinationView(VXView* view) { destinationView_ = view; }

  // The title of the node listed, which the dashboard shows.
  const QString& title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }

  bool selectFirstEntry() const { return selectFirstEntry_; }
  void setSelectFirstEntry(bool on) { selectFirstEntry_ = on; }

  // The filter predicate of the list; when it cannot be applied the warning names the error
  // and the predicate, and `fallback` is applied instead.
  void setFilterPredicate(const Predicate& predicate, const Predicate& fallback);
  const std::optional<Predicate>& filterPredicate() const { return model_->predicate(); }
  void setSortDescriptors(std::vector<SortDescriptor> sort);
  const std::vector<SortDescriptor>& sortDescriptors() const { return model_->sortDescriptors(); }
  // Fetches the list again; the selected documents stay selected where they are still listed.
  void rearrangeObjects();

  std::vector<int> selectionIndexes() const;
  void setSelectionIndexes(const std::vector<int>& rows);
  DocumentList selectedObjects() const;
  // Selects exactly the listed ones of these documents.
  void setSelectedObjects(const std::vector<ObjectId>& ids);
  DocumentList arrangedObjects() const { return model_->allDocuments(); }
  int arrangedCount() const { return model_->rowCount(); }

  // The selected documents, else every arranged one; kept until the next update. Read on
  // first use: a list of every document is only made for a reader that wants it.
  const DocumentList& currentDocuments() const;
  void updateCurrentDocuments() { currentDocuments_.reset(); }
  // The object ids of the current documents as the list holds them: the selected rows' ids, else
  // every listed id; no record is read.
  std::vector<ObjectId> currentObjectIds() const;
  void updateSelection();
  void showSelectedViewController();
  void setDestinationViewController(VXViewController* controller);

  // The selected documents to the clipboard.
  void copy();
  // The clipboard data of a drag of one row: that document alone.
  std::unique_ptr<QMimeData> pasteboardWriterForRow(int row) const;
  // The drag of several rows: the documents of the rows, in list order.
  std::unique_ptr<QMimeData> pasteboardDataForRows(const std::vector<int>& rows) const;

 Q_SIGNALS:
  // After the detail area was switched or handed a new object.
  void detailShown();

 private:
  VXViewController* controllerFor(DetailRole role, std::unique_ptr<VXViewController>& slot);
  void applyPredicate(const Predicate& predicate);

  DocumentListModel* model_;
  QItemSelectionModel* selection_;
  std::weak_ptr<VXLedraLibrary> library_;
  QPointer<VXView> destinationView_;
  std::unique_ptr<VXViewController> detail_;
  std::unique_ptr<VXViewController> dashboard_;
  std::unique_ptr<VXViewController> placeholder_;
  mutable std::optional<DocumentList> currentDocuments_;
  NotificationObservers observers_;
  bool selectFirstEntry_ = false;
  QString title_;
  bool rearranging_ = false;  // the selection is put back; one detail update at the end
};

}  // namespace qd

Q_DECLARE_METATYPE(qd::VXDocumentListArrayController*)

#endif  // QUILLDESK_WINDOW_LIST_VX_DOCUMENT_LIST_ARRAY_CONTROLLER_H_
