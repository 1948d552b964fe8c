/*
 * Shows the documents of one sidebar node in a table, with a filter bar above and a detail pane
 * beside it. Data flows one way: showNode() stores the node, predicate() joins the node, search
 * text and filter bar parts, and the array controller receives the result and feeds the table
 * through its model. While a node is shown, notifications lead back into the same path, to refresh
 * the rows, rebuild the predicate or select a document. The search syntax and the filter bar are
 * plugged in through process-wide hooks that install() fills; it must run before a list loads its
 * view, because the bar is made once, in viewDidLoad().
 */
#include "window/list/vx_document_list_view_controller.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "import/module/vx_import_session.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/store/context_operations.h"
#include "uikit/end_editing.h"
#include "uikit/modifier_keys.h"
#include "uikit/view_visibility.h"
#include "window/filter/vx_filter_view_controller.h"
#include "window/list/list_context_menu.h"
#include "window/list/list_dashboard.h"
#include "window/list/list_predicate.h"
#include "window/list/vx_document_table_cell_view.h"
#include "window/list/vx_document_table_view_controller.h"
#include "window/search/vx_data_search_predicate.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/tree_controller.h"
#include "window/sidebar/vx_state.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

namespace qd {

namespace {

// The QPointer turns null when the list is destroyed, so a closed list needs no deregistration and
// readers have to test for null.
QPointer<VXDocumentListViewController>& lastShown() {
  static QPointer<VXDocumentListViewController> list;
  return list;
}

// Empty until set; predicate() tests it before the call, since calling an empty std::function
// throws.
VXDocumentListViewController::SearchPredicateMaker& searchPredicateMaker() {
  static VXDocumentListViewController::SearchPredicateMaker maker;
  return maker;
}

// One registration shared by all lists. Each function in it may be empty and is tested separately
// before use.
VXDocumentListViewController::FilterBar& filterBarClass() {
  static VXDocumentListViewController::FilterBar bar;
  return bar;
}

// Returns null alike for a failed fetch, no match and an object of another class. If several
// documents carry the uid, the first one fetched is taken.
DocumentPtr liveDocumentWithUID(ObjectContext& moc, const QString& uid) {
  const auto found =
      qyFetch(moc, QStringLiteral("DocumentSchema"),
              Predicate::format(kVisibleDocumentsFormat + QStringLiteral(" AND uid = %@"), {Value(uid)}));
  if (!found || found->empty()) return nullptr;
  return std::dynamic_pointer_cast<DocumentSchema>(found->front());
}

struct SortAction {
  const char* action;
  const QString* field;
};

// Maps slot names to sort fields for validateSortingMenuItem(). The names are compared as text, so
// renaming a slot without changing its entry here makes its menu item validate as false. The
// entries hold addresses, so building the table does not read the field strings.
const SortAction kSortActions[] = {
    {"doSortByDate", &sort_field::kDate},         {"doSortByPaymentDate", &sort_field::kPaymentDate},
    {"doSortByGross", &sort_field::kGross},       {"doSortByCurrency", &sort_field::kCurrency},
    {"doSortByProvider", &sort_field::kProvider}, {"doSortByCategory", &sort_field::kCategory},
    {"doSortByUpdated", &sort_field::kUpdated},
};

}  // namespace

void VXDocumentListViewController::setSearchPredicateMaker(SearchPredicateMaker maker) {
  searchPredicateMaker() = std::move(maker);
}

void VXDocumentListViewController::registerFilterBar(FilterBar bar) { filterBarClass() = std::move(bar); }

void VXDocumentListViewController::install() {
  setSearchPredicateMaker([](const QString& text) { return VXDataSearchPredicate().predicateFromSearchString(text); });
  // These functions belong together: predicate, clear and show cast without a check to the type
  // that make creates. A different bar must replace all of them at once, and not while a list
  // still holds a bar of the old type.
  registerFilterBar({.make = [] { return std::make_unique<VXFilterViewController>(); },
                     .predicate = [](VXViewController& bar) { return static_cast<VXFilterViewController&>(bar).predicate(); },
                     // A node given again resets every filter to "All".
                     .clear =
                         [](VXViewController& bar) {
                           auto& filters = static_cast<VXFilterViewController&>(bar);
                           filters.setRepresentedObject(filters.representedNode());
                         },
                     .show = [](VXViewController& bar, const TreeObjectPtr& node) {
                       static_cast<VXFilterViewController&>(bar).setRepresentedObject(node);
                     }});
  VXDocumentListArrayController::registerDetailViewController(
      VXDocumentListArrayController::DetailRole::Dashboard, [] { return std::make_unique<ListDashboardViewController>(); });
  VXTreeController::registerDocumentListClasses([] { return new VXDocumentListViewController(); },
                                                [] { return new VXDocumentTableViewController(); });
}

VXDocumentListViewController::VXDocumentListViewController(QObject* parent)
    : VXViewController(parent), arrayController_(new VXDocumentListArrayController(this)) {
  arrayController_->setLibrary(library());
}

// The observer callbacks capture a raw this, so they go first. The array controller is a child
// object and is deleted only in the QObject base destructor, after this class's own members; it is
// detached from the detail view before that.
VXDocumentListViewController::~VXDocumentListViewController() {
  removeObservers();
  if (arrayController_) arrayController_->setDestinationView(nullptr);
}

QWidget* VXDocumentListViewController::loadView() {
  auto* root = new VXView();
  auto* splitter = new QSplitter(Qt::Horizontal, root);
  auto* listSide = new QWidget(splitter);
  auto* column = new QVBoxLayout(listSide);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  filterBarView_ = new VXView(listSide);
  filterBarView_->setObjectName(QStringLiteral("filterBar"));
  column->addWidget(filterBarView_);
  tableView_ = new VXTableView(listSide);
  tableView_->setObjectName(QStringLiteral("DocumentTableView"));
  column->addWidget(tableView_, 1);
  detailView_ = new VXView(splitter);
  detailView_->setObjectName(QStringLiteral("detail"));
  splitter->addWidget(listSide);
  splitter->addWidget(detailView_);
  // Index 1 is the detail pane. It has the only stretch factor, so it takes the extra width when
  // the window grows and the list side keeps its own.
  splitter->setStretchFactor(1, 1);
  auto* layout = new QHBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  return root;
}

void VXDocumentListViewController::viewDidLoad() {
  // The rows are fetched when a node is shown; no node shows yet.
  if (isLeftSide()) sort_ = storedListSort();
  // Must follow the read of the stored order, because sortDescriptors() is computed from sort_.
  if (isLeftSide()) arrayController_->model()->setSortDescriptors(sortDescriptors());
  // The model has to be set before the selection model: setModel() installs a fresh selection
  // model of its own, which would replace the array controller's and cut the table off from its
  // selection.
  tableView_->setModel(arrayController_->model());
  tableView_->setSelectionModel(arrayController_->selectionModel());
  tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tableView_->setDragEnabled(true);
  tableView_->setDragDropMode(QAbstractItemView::DragOnly);
  tableView_->setMenuDelegate(this);
  tableView_->setMenu(buildListContextMenu(this, tableView_));
  // A virtual hook, so a subclass can lay out the table differently. It runs after setModel()
  // because columns can be hidden only once the header knows them.
  configureTable(tableView_);
  connect(tableView_, &QAbstractItemView::doubleClicked, this, &VXDocumentListViewController::handleDoubleClick);
  arrayController_->setDestinationView(detailView_);
  // The bar is made once per list and owned by filterBar_. Registering another bar later does not
  // change a list that is already loaded.
  if (filterBarClass().make) {
    filterBar_ = filterBarClass().make();
    filterBarView_->setViewController(filterBar_.get());
  } else {
    filterBarView_->hide();
  }
  observeViewVisibility(view(), this, [this] { viewDidAppear(); }, [this] { viewWillDisappear(); });
}

// Turns the table into a plain list: the columns from 1 up are hidden, and the stretched last
// visible section gives the remaining column the full width. Rows take their height from the cell
// class, so the delegate and the default section size must stay in step.
void VXDocumentListViewController::configureTable(VXTableView* table) {
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->setShowGrid(false);
  table->horizontalHeader()->setStretchLastSection(true);
  for (int column = 1; column < DocumentListModel::ColumnCount; ++column) table->setColumnHidden(column, true);
  table->setItemDelegateForColumn(DocumentListModel::DocumentColumn, new VXDocumentTableCellView(this, table));
  table->verticalHeader()->setDefaultSectionSize(VXDocumentTableCellView::kRowHeight);
}

// The list that appeared last wins. Disappearing does not clear the entry, so a hidden list stays
// the last shown one until another appears or it is destroyed.
void VXDocumentListViewController::viewDidAppear() {
  lastShown() = this;
  if (auto* window = qobject_cast<VXLibraryWindow*>(view()->window())) window->registerSupplementalTarget(this);
}

// Drops the context documents as well, since selectedDocs() would otherwise go on preferring them
// to the selection when the list is shown again.
void VXDocumentListViewController::viewWillDisappear() {
  if (auto* window = qobject_cast<VXLibraryWindow*>(view()->window())) window->unregisterSupplementalTarget(this);
  contextDocuments_.reset();
}

VXLedraWindowController* VXDocumentListViewController::windowController() const {
  // Checked first so that merely asking for the controller, for example through searchString(),
  // does not cause the view to be loaded.
  if (!isViewLoaded()) return nullptr;
  auto* window = qobject_cast<VXWindow*>(const_cast<VXDocumentListViewController*>(this)->view()->window());
  return window ? qobject_cast<VXLedraWindowController*>(window->windowController()) : nullptr;
}

QString VXDocumentListViewController::searchString() const {
  VXLedraWindowController* controller = windowController();
  return controller ? controller->searchString() : QString();
}

// Null when the represented object is empty or holds another type.
TreeObjectPtr VXDocumentListViewController::treeObject() const { return representedObject().value<TreeObjectPtr>(); }

ObjectContext* VXDocumentListViewController::moc() const {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  return library ? library->moc() : nullptr;
}

// A part that is absent is passed as nullopt: no node, an empty search text, a text that makes no
// predicate, or no filter bar. Nothing is cached, so a change to one of these takes effect only
// when predicateChanged() runs.
Predicate VXDocumentListViewController::predicate() const {
  const TreeObjectPtr node = treeObject();
  std::optional<Predicate> search;
  const QString text = searchString();
  if (!text.isEmpty() && searchPredicateMaker()) search = searchPredicateMaker()(text);
  std::optional<Predicate> filter;
  if (filterBar_ && filterBarClass().predicate) filter = filterBarClass().predicate(*filterBar_);
  return documentListPredicate(node ? node->predicate() : std::nullopt, search, filter);
}

Predicate VXDocumentListViewController::fallbackPredicate() const {
  const TreeObjectPtr node = treeObject();
  return documentListPredicate(node ? node->predicate() : std::nullopt, std::nullopt, std::nullopt);
}

// Both predicates are handed over together so that the fallback always belongs to the same node as
// the full one.
void VXDocumentListViewController::predicateChanged() {
  arrayController_->setFilterPredicate(predicate(), fallbackPredicate());
}

void VXDocumentListViewController::setRepresentedObject(const QVariant& object) {
  view();  // the table and the array controller's destination are set up first
  showNode(object.value<TreeObjectPtr>());
}

// Switches the list to another node. An equal node only refreshes the rows and keeps the title,
// search text and observers. For a different node the order matters: observers are off while the
// node, filter bar and search text change, so notifications sent during these steps do not refresh
// a half-switched list; they come back just before the single predicateChanged() at the end.
void VXDocumentListViewController::showNode(const TreeObjectPtr& node) {
  const TreeObjectPtr shown = treeObject();
  if (node && shown && node->isEqual(*shown)) {
    arrayController_->rearrangeObjects();
    return;
  }
  const std::optional<QString> shownUid = shown ? shown->uid() : std::nullopt;
  if (shown) removeObservers();
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (library)
    if (std::shared_ptr<VXState> state = VXState::of(*library)) state->setCurrentTreeObject(node);
  // The base class is named explicitly: the override in this class calls showNode(), so an
  // unqualified call would recurse without end.
  VXViewController::setRepresentedObject(node ? QVariant::fromValue(node) : QVariant());
  if (filterBar_ && filterBarClass().show) filterBarClass().show(*filterBar_, node);
  else if (filterBar_) filterBar_->setRepresentedObject(node ? QVariant::fromValue(node) : QVariant());
  // With no node the switch ends here. Observers stay off, and the array controller keeps its last
  // title and predicate.
  if (!node) return;
  LumoLogger::log().log(QStringLiteral("Showing %1").arg(node->uid().value_or(QString())), kLogInfo);
  arrayController_->setTitle(node->title().value_or(QString()));
  const bool firstEntry = node->uid() == tree_uid::kInbox || node->uid() == tree_uid::kRecent;
  arrayController_->setSelectFirstEntry(firstEntry);
  if (isLeftSide()) arrayController_->model()->setSortDescriptors(sortDescriptors());
  // Holding a modifier keeps the search text across the switch.
  if (!optionKeyIsDown() && !commandKeyIsDown() && !shiftKeyIsDown())
    if (VXLedraWindowController* controller = windowController()) controller->setSearchString(QString());
  addObservers();
  // Going from Inbox to All clears the selection; going from All to Inbox does not, as the
  // first-entry setting covers that case. A node that differs but has the same uid keeps the
  // selection, and so do two nodes that both lack a uid.
  if (node->uid() != shownUid && !firstEntry) arrayController_->setSelectionIndexes({});
  predicateChanged();
  Q_EMIT nodeShown();
}

// Clears the old registrations first, so calling it twice does not make a notification run its
// handler twice.
void VXDocumentListViewController::addObservers() {
  observers_.removeAll();
  observers_.observe(kShouldUpdateViewNotification, [this](const Notification&) { arrayController_->rearrangeObjects(); });
  observers_.observe(kShouldUpdateTreeNotification, [this](const Notification&) { arrayController_->rearrangeObjects(); });
  observers_.observe(kDidChangeSearchStringNotification, [this](const Notification&) { predicateChanged(); });
  observers_.observe(kShouldSelectDocumentByUIDNotification,
                     [this](const Notification& notification) { handleSelectDocWithUID(notificationObject(notification)); });
  observers_.observe(kDidImportItemNotification,
                     [this](const Notification& notification) { handleDidImportItem(notification); });
}

void VXDocumentListViewController::removeObservers() { observers_.removeAll(); }

// Callers refresh the list beforehand, so that a document just added has a row. A negative row
// means the document is not listed, and scrolling is then skipped.
void VXDocumentListViewController::selectOnly(const DocumentPtr& document, bool scroll) {
  arrayController_->setSelectedObjects({document->objectId()});
  if (!scroll || !tableView_) return;
  const int row = arrayController_->model()->rowOfObject(document->objectId());
  if (row >= 0) tableView_->scrollTo(arrayController_->model()->index(row, 0));
}

// Selects a document, widening the list step by step if it is hidden. For a hidden uid "A", the
// first pass sets ShowedAll and asks for the All node, the second sets ClearedSearch and clears
// search and filters, and the third logs and gives up. Each step queues the same request again, so
// there are at most three passes.
void VXDocumentListViewController::handleSelectDocWithUID(const Value& uid) {
  if (!uid.isString() || !moc()) return;
  const QString text = uid.toString();
  // retryUid_ is set only by the queued repeat below. A request that does not match it comes from
  // elsewhere and starts again from the first step, even if an earlier attempt left retry_ at a
  // later one.
  if (retryUid_ != text) retry_ = SelectRetry::None;
  // The mark is good for one pass; a later request for the same uid then counts as new.
  retryUid_.reset();
  const DocumentPtr document = liveDocumentWithUID(*moc(), text);
  if (!document) return;
  arrayController_->rearrangeObjects();
  if (arrayController_->model()->rowOfObject(document->objectId()) >= 0) {
    retry_ = SelectRetry::None;
    if (tableView_) tableView_->setFocus();
    selectOnly(document, true);
    return;
  }
  // Hidden by the node: show all; then by the search text or a filter: clear them once. A
  // document hidden even then (a filter that does not clear) is left unselected.
  if (retry_ == SelectRetry::ClearedSearch) {
    LumoLogger::log().log(QStringLiteral("Document %1 is not listed; not selected").arg(text), kLogInfo);
    retry_ = SelectRetry::None;
    return;
  }
  // The step is recorded before the notification or the clearing, so anything these set off
  // already sees the new state.
  if (retry_ == SelectRetry::None) {
    retry_ = SelectRetry::ShowedAll;
    postInterfaceNotification(kShouldSelectTreeNodeNotification, Value(tree_uid::kAll));
  } else {
    retry_ = SelectRetry::ClearedSearch;
    clearSearchAndFilters();
  }
  // Queued so that the node switch or the clearing can finish before the list is searched again.
  // The weak pointer expires once alive_ is destroyed, which keeps the lambda away from members
  // that are gone.
  QMetaObject::invokeMethod(
      this,
      [this, text, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        retryUid_ = text;
        postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value(text));
      },
      Qt::QueuedConnection);
}

void VXDocumentListViewController::clearSearchAndFilters() {
  if (filterBar_ && filterBarClass().clear) filterBarClass().clear(*filterBar_);
  if (VXLedraWindowController* controller = windowController()) controller->setSearchString(QString());
  // Called directly, so the list is rebuilt even if clearing the filters or the text sends no
  // notification, for instance when the text was already empty.
  predicateChanged();
}

void VXDocumentListViewController::handleDidImportItem(const Notification& notification) {
  // The cast is unchecked: whoever posts this notification must pass the import session, or null,
  // as its sender.
  const auto* session = static_cast<const VXImportSession*>(notification.sender);
  if (!session || session->sourceID()) return;  // a watched folder's import keeps the selection
  const auto uid = notification.userInfo.find(QStringLiteral("docUID"));
  if (uid == notification.userInfo.end()) return;
  const DocumentList selected = arrayController_->selectedObjects();
  if (!selected.empty()) {
    // Keeps the selection steady during one import. If three files arrive in a session, the first
    // is selected; for the next two, the selected document's group date already equals the session
    // date and the handler returns. Only the first selected document is compared.
    const Value groupDate = selected.front()->value(QStringLiteral("importGroupDate"));
    if (groupDate.isDate() && groupDate.toDate() == session->date()) return;
  }
  if (!uid->second.isString() || !moc()) return;
  const DocumentPtr document = liveDocumentWithUID(*moc(), uid->second.toString());
  if (!document) return;
  // The new document has to be in the model before it can be selected.
  arrayController_->rearrangeObjects();
  selectOnly(document, false);
}

void VXDocumentListViewController::handleDoubleClick(const QModelIndex& index) {
  const DocumentPtr document = arrayController_->model()->documentAt(index.row());
  if (!document) return;
  if (std::optional<QUrl> file = document->qyAssetFileUrl()) QDesktopServices::openUrl(*file);
}

// The normalized field is what gets stored and compared, so a menu check mark and the stored value
// agree. The order is saved even by a list whose isLeftSide() is false, though such a list does
// not read it back on loading.
void VXDocumentListViewController::setSortByField(const QString& field) {
  sort_.field = normalizedSortField(field);
  storeSortField(sort_.field);
  applySort();
}

void VXDocumentListViewController::setSortAscending(bool ascending) {
  sort_.ascending = ascending;
  storeSortAscending(ascending);
  applySort();
}

void VXDocumentListViewController::applySort() { arrayController_->setSortDescriptors(sortDescriptors()); }

void VXDocumentListViewController::doSortByDate(QObject*) { setSortByField(sort_field::kDate); }
void VXDocumentListViewController::doSortByPaymentDate(QObject*) { setSortByField(sort_field::kPaymentDate); }
void VXDocumentListViewController::doSortByGross(QObject*) { setSortByField(sort_field::kGross); }
void VXDocumentListViewController::doSortByCurrency(QObject*) { setSortByField(sort_field::kCurrency); }
void VXDocumentListViewController::doSortByProvider(QObject*) { setSortByField(sort_field::kProvider); }
void VXDocumentListViewController::doSortByCategory(QObject*) { setSortByField(sort_field::kCategory); }
void VXDocumentListViewController::doSortByUpdated(QObject*) { setSortByField(sort_field::kUpdated); }
void VXDocumentListViewController::doSortAscending(QObject*) { setSortAscending(true); }
void VXDocumentListViewController::doSortDescending(QObject*) { setSortAscending(false); }

// The optional tells "not a sort action" from "sort action, unchecked". With the list sorted by
// gross, doSortByGross gives true with a check mark, doSortByDate gives true without one, and
// doTrash gives false and leaves the item untouched. A null item is allowed and only gets the
// return value.
bool VXDocumentListViewController::validateSortingMenuItem(const QByteArray& action, QAction* item) const {
  std::optional<bool> checked;
  if (action == "doSortAscending") checked = sort_.ascending;
  if (action == "doSortDescending") checked = !sort_.ascending;
  for (const SortAction& sort : kSortActions)
    if (action == sort.action) checked = sort_.field == *sort.field;
  if (item && checked) {
    item->setCheckable(true);
    item->setChecked(*checked);
  }
  return checked.has_value();
}

void VXDocumentListViewController::doMoveUp(QObject* sender) {
  if (tableView_) tableView_->doMoveUp(sender);
}

void VXDocumentListViewController::doMoveDown(QObject* sender) {
  if (tableView_) tableView_->doMoveDown(sender);
}

// An empty context list still counts: a menu opened on blank space acts on no documents instead of
// falling back to the selection.
DocumentList VXDocumentListViewController::selectedDocs() const {
  return contextDocuments_ ? *contextDocuments_ : arrayController_->selectedObjects();
}

// Reads the selection itself, not the context documents, so an open context menu does not change
// the result. Documents without a file are skipped, and a file shared by several appears once.
QSet<QUrl> VXDocumentListViewController::currentDocumentPaths() const {
  QSet<QUrl> paths;
  for (const DocumentPtr& document : arrayController_->selectedObjects())
    if (std::optional<QUrl> file = document->qyAssetFileUrl()) paths.insert(*file);
  return paths;
}

VXDocumentListViewController* VXDocumentListViewController::lastShownList() { return lastShown(); }

QStringList VXDocumentListViewController::lastShownListDocumentPaths() {
  QStringList paths;
  if (VXDocumentListViewController* list = lastShownList())
    for (const QUrl& file : list->currentDocumentPaths()) paths.append(file.toLocalFile());
  // A QSet has no fixed iteration order; sorting makes the result repeatable.
  paths.sort();
  return paths;
}

// Sets the context documents without touching the selection. With three rows selected, a click on
// one of them yields all three, a click on another row yields that row's document alone, and a
// click below the rows yields an empty list.
QMenu* VXDocumentListViewController::menuForView(QWidget* view, QContextMenuEvent* event) {
  Q_UNUSED(view);
  contextDocuments_ = DocumentList();
  // indexAt() expects viewport coordinates, so the global position is mapped through the viewport
  // and not through the table.
  const QModelIndex index = tableView_->indexAt(tableView_->viewport()->mapFromGlobal(event->globalPos()));
  if (index.isValid()) {
    // isRowSelected() needs the whole row selected, which the SelectRows behavior set in
    // viewDidLoad() provides.
    if (arrayController_->selectionModel()->isRowSelected(index.row(), QModelIndex())) {
      contextDocuments_ = arrayController_->selectedObjects();
    } else if (DocumentPtr document = arrayController_->model()->documentAt(index.row())) {
      contextDocuments_->push_back(std::move(document));
    }
  }
  forceEndEditing(tableView_->window());
  return tableView_->menu();
}

void VXDocumentListViewController::didCloseMenu(QMenu*, QContextMenuEvent*) {
  // The chosen command runs before this, so it still sees the context documents.
  QMetaObject::invokeMethod(
      this,
      [this, alive = std::weak_ptr<int>(alive_)] {
        // Reset rather than emptied: only a missing list makes selectedDocs() return to the
        // selection.
        if (!alive.expired()) contextDocuments_.reset();
      },
      Qt::QueuedConnection);
}

}  // namespace qd
