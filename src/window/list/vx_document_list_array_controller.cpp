/*
 * Keeps the list's rows, its selection and the detail area in step. A selection made in the view
 * arrives through selectionChanged and leads to showSelectedViewController; filtering, sorting and
 * refetching get there through updateSelection. While rearranging_ is set the signal handler does
 * nothing, so a selection rebuilt in several steps updates the detail area once, at the end.
 * showSelectedViewController also drops the cached current documents, so a new path that changes
 * rows or selection has to end there too.
 */
#include "window/list/vx_document_list_array_controller.h"

#include "foundation/logger.h"
#include "import/pasteboard/pasteboard_writer.h"
#include "library/vx_ledra_library.h"
#include "window/sidebar/placeholder_view_controller.h"

#include <QClipboard>
#include <QGuiApplication>

#include <map>

namespace qd {

namespace {

using DetailRole = VXDocumentListArrayController::DetailRole;

// The map is created on first use, so factories can be registered during static initialisation
// whatever the order of the source files.
std::map<DetailRole, VXDocumentListArrayController::DetailFactory>& detailFactories() {
  static std::map<DetailRole, VXDocumentListArrayController::DetailFactory> factories;
  return factories;
}

// An empty function registered for a role counts as no factory, and the role gets its default
// controller.
std::unique_ptr<VXViewController> makeDetail(DetailRole role) {
  const auto found = detailFactories().find(role);
  if (found != detailFactories().end() && found->second) return found->second();
  if (role == DetailRole::Placeholder) return std::make_unique<VXPlaceholderViewController>();
  return std::make_unique<VXViewController>();
}

}  // namespace

void VXDocumentListArrayController::registerDetailViewController(DetailRole role, DetailFactory factory) {
  detailFactories()[role] = std::move(factory);
}

VXDocumentListArrayController::VXDocumentListArrayController(QObject* parent)
    : QObject(parent), model_(new DocumentListModel(this)), selection_(new QItemSelectionModel(model_, this)) {
  connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] {
    if (!rearranging_) showSelectedViewController();
  });
  // The callback returns a raw pointer, so ownership leaves the unique_ptr here; it is null when
  // the rows yield no document.
  model_->setDragData([this](const std::vector<int>& rows) { return pasteboardDataForRows(rows).release(); });
  // The change collector names each changed record; only its row is drawn again.
  observers_.observe(kShouldUpdateTableCellNotification, [this](const Notification& notification) {
    const Value object(notification.userInfo);
    const Value entity = object[QStringLiteral("entity")];
    const Value row = object[QStringLiteral("row")];
    if (entity.isInt() && row.isInt()) model_->updateRowOfObject(ObjectId{static_cast<int>(entity.toInt()), row.toInt()});
  });
}

// If the view was destroyed first, the QPointer is null and there is nothing to detach.
VXDocumentListArrayController::~VXDocumentListArrayController() {
  // The hosted view belongs to one of the controllers going now.
  if (destinationView_) destinationView_->setViewController(nullptr);
}

// The library is held weakly, so this controller does not keep it open; later uses lock it and may
// get null.
void VXDocumentListArrayController::setLibrary(const std::shared_ptr<VXLedraLibrary>& library) {
  library_ = library;
  model_->setContext(library ? library->moc() : nullptr);
  model_->setCurrencyCode(library ? library->libraryCurrencyCode() : VXLedraLibrary::currency());
}

// The slot must be the one that belongs to the role: once it is filled, the role is no longer
// looked at.
VXViewController* VXDocumentListArrayController::controllerFor(DetailRole role,
                                                               std::unique_ptr<VXViewController>& slot) {
  if (!slot) slot = makeDetail(role);
  return slot.get();
}

VXViewController* VXDocumentListArrayController::detailViewController() {
  return controllerFor(DetailRole::Document, detail_);
}

VXViewController* VXDocumentListArrayController::dashboardViewController() {
  return controllerFor(DetailRole::Dashboard, dashboard_);
}

VXViewController* VXDocumentListArrayController::placeholderViewController() {
  return controllerFor(DetailRole::Placeholder, placeholder_);
}

// A predicate is tested by fetching with it. If that reports an error, the fallback is set and the
// list is fetched a second time.
void VXDocumentListArrayController::setFilterPredicate(const Predicate& predicate, const Predicate& fallback) {
  LumoLogger::log().log(QStringLiteral("setFilterPredicate %1").arg(predicate.description()), kLogTrace);
  model_->setPredicate(predicate);
  if (std::optional<StoreError> error = model_->rearrange()) {
    LumoLogger::log().log(QStringLiteral("Cannot apply the filter predicate (%1: %2): %3")
                              .arg(error->message, error->details.join(QStringLiteral("; ")), predicate.description()),
                          kLogWarning);
    model_->setPredicate(fallback);
    model_->rearrange();
  }
  updateSelection();
}

void VXDocumentListArrayController::setSortDescriptors(std::vector<SortDescriptor> sort) {
  model_->setSortDescriptors(std::move(sort));
  rearrangeObjects();
}

void VXDocumentListArrayController::rearrangeObjects() {
  LumoLogger::log().log(
      QStringLiteral("rearrangeObjects %1 | (null)").arg(model_->predicate() ? model_->predicate()->description()
                                                                              : QStringLiteral("(null)")),
      kLogInfo);
  // Rows are turned into object ids before the fetch, because a row may hold another document
  // afterwards. If B is selected at row 1 and sorts to row 2, its id leads to row 2, while the old
  // index would select its neighbour.
  std::vector<ObjectId> selected;
  for (int row : selectionIndexes()) selected.push_back(model_->objectIds()[row]);
  rearranging_ = true;
  if (std::optional<StoreError> error = model_->rearrange())
    LumoLogger::log().log(QStringLiteral("rearrangeObjects failed: %1").arg(error->message), kLogWarning);
  // This runs with rearranging_ still set, so the selection is put back quietly and
  // updateSelection below does the one detail update.
  setSelectedObjects(selected);
  rearranging_ = false;
  updateSelection();
}

// Qt promises no order for selectedRows, so the rows are sorted; callers that take the last
// selected document or copy in list order depend on it.
std::vector<int> VXDocumentListArrayController::selectionIndexes() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selection_->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void VXDocumentListArrayController::setSelectionIndexes(const std::vector<int>& rows) {
  QItemSelection selection;
  // selectedRows reports a row just when its whole width is selected, so each range must run from
  // the first column to the last.
  const int last = model_->columnCount() - 1;
  for (int row : rows)
    if (row >= 0 && row < model_->rowCount()) selection.select(model_->index(row, 0), model_->index(row, last));
  // The former value is put back instead of false, so that a call from within rearrangeObjects
  // stays quiet.
  const bool wasRearranging = rearranging_;
  rearranging_ = true;
  selection_->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current index, where keyboard navigation continues, without touching the
  // selection just made.
  if (!rows.empty() && rows.front() >= 0 && rows.front() < model_->rowCount())
    selection_->setCurrentIndex(model_->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
  rearranging_ = wasRearranging;
  if (!rearranging_) showSelectedViewController();
}

DocumentList VXDocumentListArrayController::selectedObjects() const {
  DocumentList documents;
  for (int row : selectionIndexes())
    if (DocumentPtr document = model_->documentAt(row)) documents.push_back(std::move(document));
  return documents;
}

// Ids that are no longer listed have the row -1 and drop out; if none is left, the selection is
// cleared.
void VXDocumentListArrayController::setSelectedObjects(const std::vector<ObjectId>& ids) {
  std::vector<int> rows;
  for (ObjectId id : ids)
    if (const int row = model_->rowOfObject(id); row >= 0) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  setSelectionIndexes(rows);
}

// The reference points into the cache and is valid until updateCurrentDocuments resets it, so take
// a copy before doing anything that may change the selection.
const DocumentList& VXDocumentListArrayController::currentDocuments() const {
  if (!currentDocuments_) {
    currentDocuments_ = selectedObjects();
    if (currentDocuments_->empty()) currentDocuments_ = arrangedObjects();
  }
  return *currentDocuments_;
}

std::vector<ObjectId> VXDocumentListArrayController::currentObjectIds() const {
  std::vector<ObjectId> ids;
  for (int row : selectionIndexes()) ids.push_back(model_->objectIds()[row]);
  return ids.empty() ? model_->objectIds() : ids;
}

// Call this with rearranging_ cleared: the branch that selects row 0 relies on setSelectionIndexes
// to show the detail, which it does not do while the flag is set.
void VXDocumentListArrayController::updateSelection() {
  if (selectFirstEntry_ && arrangedCount() > 0 && !selection_->hasSelection()) {
    setSelectionIndexes({0});  // which shows the first document
    return;
  }
  showSelectedViewController();
}

void VXDocumentListArrayController::setDestinationViewController(VXViewController* controller) {
  if (destinationView_ && destinationView_->viewController() == controller) return;
  // The view clears the represented object of the controller that leaves it.
  if (destinationView_) destinationView_->setViewController(controller);
}

// With five rows, one selected row shows the document, while none or three show the dashboard;
// with no rows the placeholder appears. The controller is hosted before it gets its object, and
// those not in use are handed nothing, so they do not hold on to earlier documents.
void VXDocumentListArrayController::showSelectedViewController() {
  // The cache is dropped before the dashboard is handed this controller, or it could read the
  // documents of the previous selection.
  updateCurrentDocuments();
  const std::vector<int> selected = selectionIndexes();
  if (selected.size() == 1) {
    setDestinationViewController(detailViewController());
    const DocumentPtr document = model_->documentAt(selected.front());
    detailViewController()->setRepresentedObject(document ? QVariant::fromValue(document) : QVariant());
    dashboardViewController()->setRepresentedObject(QVariant());
  } else if (!selected.empty() || arrangedCount() > 0) {
    setDestinationViewController(dashboardViewController());
    dashboardViewController()->setRepresentedObject(QVariant::fromValue(this));
    detailViewController()->setRepresentedObject(QVariant());
  } else {
    setDestinationViewController(placeholderViewController());
    dashboardViewController()->setRepresentedObject(QVariant());
    detailViewController()->setRepresentedObject(QVariant());
  }
  Q_EMIT detailShown();
}

void VXDocumentListArrayController::copy() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // The clipboard takes ownership of the data, hence the release.
  clipboard->setMimeData(pasteboardDataForDocuments(selectedObjects(), library_.lock()).release());
}

std::unique_ptr<QMimeData> VXDocumentListArrayController::pasteboardWriterForRow(int row) const {
  return pasteboardDataForRows({row});
}

// Rows without a document are skipped, and null is returned when none remains.
std::unique_ptr<QMimeData> VXDocumentListArrayController::pasteboardDataForRows(const std::vector<int>& rows) const {
  DocumentList documents;
  for (int row : rows)
    if (DocumentPtr document = model_->documentAt(row)) documents.push_back(std::move(document));
  if (documents.empty()) return nullptr;
  return pasteboardDataForDocuments(documents, library_.lock());
}

}  // namespace qd
