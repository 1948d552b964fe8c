/*
 * Holds the sidebar's selection and expansion as uids, since a swap can bring different node
 * objects, and looks the nodes up in content_ when needed. A click in the outline runs through
 * userSelectionChanged to setSelectedNode, which signals the change and lets doShowViewController
 * choose the detail controller. setContent drives the same outline by code, so it raises swapping_
 * to keep those signals from being stored as user choices. A uid set as next waits until a swap
 * brings content that holds it.
 */
#include "window/sidebar/tree_controller.h"

#include "foundation/interface_notifications.h"
#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/user_defaults.h"
#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"
#include "window/main_view_controller.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/placeholder_view_controller.h"
#include "window/sidebar/settings_popovers.h"
#include "window/sidebar/sidebar_model.h"
#include "window/sidebar/tree_cell_delegate.h"
#include "foundation/main_thread.h"

#include <QScrollBar>
#include <QTimer>

namespace qd {

namespace {

struct DetailClasses {
  VXTreeController::DetailFactory list;
  VXTreeController::DetailFactory table;
};

DetailClasses& detailClasses() {
  static DetailClasses classes;
  return classes;
}

const QStringList& defaultExpansion() {
  static const QStringList uids{tree_uid::kJournal, tree_uid::kSenders, tree_uid::kCategories, tree_uid::kTags};
  return uids;
}

void checkMainThread() {
  if (!isMainThread()) softAssertFailed("!!([LumoQueue isMain])", QStringLiteral("Code running outside of main thread."));
}

}  // namespace

void VXTreeController::registerDocumentListClasses(DetailFactory list, DetailFactory table) {
  detailClasses() = {std::move(list), std::move(table)};
}

VXTreeController::VXTreeController(QObject* parent)
    : QObject(parent), model_(new SidebarModel(this)), placeholder_(std::make_unique<VXPlaceholderViewController>()) {
  UserDefaults& defaults = UserDefaults::standard();
  // The stored uid is only noted here, as there is no content yet; the first setContent that
  // contains it selects it.
  nextUIDToBeSelected_ = defaults.stringValue(kOutlineSelectionDefaultsKey, tree_uid::kAll);
  // A stored but empty array means that the user closed all groups, so the defaults apply only
  // when the key is missing.
  if (defaults.contains(kOutlineExpansionDefaultsKey)) {
    for (const Value& uid : defaults.arrayValue(kOutlineExpansionDefaultsKey))
      if (uid.isString()) expandedItemsUID_.insert(uid.toString());
  } else {
    expandedItemsUID_ = QSet<QString>(defaultExpansion().begin(), defaultExpansion().end());
  }
  observers_.observe(kShouldOpenTreeItemNotification, [this](const Notification& notification) {
    checkMainThread();
    const Value uid = notificationObject(notification);
    if (uid.isString()) nextUIDToBeSelected_ = uid.toString();
  });
}

VXTreeController::~VXTreeController() {
  // placeholder_ and list_ are destroyed with this object while the view may live on, so the view
  // lets go of the controller first. A controller put there by other code stays.
  if (destinationView_ && destinationView_->viewController() == destination_) destinationView_->setViewController(nullptr);
}

void VXTreeController::setLibrary(const std::shared_ptr<VXLedraLibrary>& library) {
  library_ = library;
  // The closure holds the library weakly: it does not keep the library alive, and gives a null
  // context once it is gone.
  model_->setContextSource([weak = library_]() -> ObjectContext* {
    std::shared_ptr<VXLedraLibrary> library = weak.lock();
    return library ? library->moc() : nullptr;
  });
}

void VXTreeController::setTreeView(VXOutlineView* view) {
  treeView_ = view;
  if (!view) return;
  view->setModel(model_);
  auto* delegate = new VXTreeCellDelegate(view);
  view->setItemDelegate(delegate);
  connect(delegate, &VXTreeCellDelegate::actionTriggered, this,
          [this](const QModelIndex& index, const QRect& rect) { doAction(index, rect); });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &VXTreeController::userSelectionChanged);
  connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) { setExpanded(index, true); });
  connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& index) { setExpanded(index, false); });
}

void VXTreeController::setContent(TreeContent content) {
  checkMainThread();
  content_ = std::move(content);
  // Until this is lowered, userSelectionChanged and setExpanded return at once and setSelectedNode
  // leaves the detail area alone.
  swapping_ = true;
  const int scroll = treeView_ ? treeView_->verticalScrollBar()->value() : 0;
  // Selecting would scroll to the row and open its collapsed groups; the swap keeps both.
  const bool autoScroll = treeView_ && treeView_->hasAutoScroll();
  if (treeView_) treeView_->setAutoScroll(false);
  model_->setContent(content_);
  if (treeView_) {
    // Walks a copy, so a slot that changes the set while a row expands cannot disturb the loop. A
    // uid that this content lacks is skipped but stays in the set, so its group opens again if it
    // returns.
    for (const QString& uid : QSet<QString>(expandedItemsUID_)) {
      const QModelIndex index = model_->indexForUID(uid);
      if (!index.isValid()) continue;
      if (index.parent().isValid()) treeView_->expand(index.parent());
      treeView_->expand(index);
    }
  }
  // A requested uid goes before the current one. With "a" selected and "b" requested, content
  // without "b" keeps "a" and leaves the request pending; a later swap with "b" selects it. If "a"
  // has gone too, the selection is cleared.
  const std::optional<QString> wanted = nextUIDToBeSelected_ ? nextUIDToBeSelected_ : selectedUid_;
  if (wanted) {
    LumoLogger::log().log(QStringLiteral("#tree nextUIDToBeSelected %1").arg(*wanted), kLogDebug);
    if (TreeObjectPtr node = findNodeByUID(content_, *wanted)) {
      nextUIDToBeSelected_.reset();
      if (treeView_) treeView_->setCurrentIndex(model_->indexForUID(*wanted));
      if (nextActivateEditing_) {
        // Editing starts from the event loop, after this swap has finished; the flag is lowered in
        // activateEditing, not here.
        QTimer::singleShot(0, this, [this, uid = *wanted] { activateEditing(uid); });
      }
      // The outline's own selection signal was ignored because of swapping_, so the uid is taken
      // over here.
      setSelectedNode(node);
    } else if (selectedUid_ && !findNodeByUID(content_, *selectedUid_)) {
      setSelectedNode(nullptr);
    }
    if (treeView_) treeView_->verticalScrollBar()->setValue(scroll);
  }
  if (treeView_) treeView_->setAutoScroll(autoScroll);
  swapping_ = false;
  Q_EMIT contentChanged();
}

TreeObjectPtr VXTreeController::selectedNode() const {
  return selectedUid_ ? findNodeByUID(content_, *selectedUid_) : nullptr;
}

// With an outline the change comes back through its selection signal, which also stores the uid;
// without one it is set directly and not stored.
bool VXTreeController::selectNodeByUID(const QString& uid) {
  LumoLogger::log().log(QStringLiteral("#tree selectNodeByUID %1").arg(uid), kLogDebug);
  TreeObjectPtr node = findNodeByUID(content_, uid);
  if (!node) return false;
  if (treeView_) {
    treeView_->setCurrentIndex(model_->indexForUID(uid));
  } else {
    setSelectedNode(node);
  }
  return true;
}

void VXTreeController::setSelectedNode(const TreeObjectPtr& node) {
  const TreeObjectPtr chosen = node && node->uid() == QStringLiteral("top") ? nullptr : node;
  const TreeObjectPtr current = selectedNode();
  const bool same = chosen == current || (chosen && current && chosen->isEqual(*current));
  // The uid is compared as well because a selected node may have left the content: then current
  // and chosen are both null and count as the same, yet selectedUid_ still holds the old uid and
  // must be cleared and signalled.
  if (!same || (chosen ? chosen->uid() : std::nullopt) != selectedUid_) {
    selectedUid_ = chosen ? chosen->uid() : std::nullopt;
    LumoLogger::log().log(QStringLiteral("#tree selectedNode %1").arg(selectedUid_.value_or(QString())), kLogDebug);
    Q_EMIT selectionChanged(selectedUid_.value_or(QString()));
  } else {
    LumoLogger::log().log(QStringLiteral("#tree selectedNode ignored"), kLogDebug);
  }
  if (!swapping_) doShowViewController();
}

void VXTreeController::userSelectionChanged() {
  if (swapping_ || !treeView_) return;
  const QModelIndexList rows = treeView_->selectionModel()->selectedRows();
  setSelectedNode(rows.isEmpty() ? nullptr : model_->nodeForIndex(rows.last()));
  storeSelection();
}

void VXTreeController::storeSelection() {
  UserDefaults& defaults = UserDefaults::standard();
  if (selectedUid_ && !selectedUid_->isEmpty()) {
    defaults.setValue(kOutlineSelectionDefaultsKey, Value(*selectedUid_));
  } else {
    // Without the key the next start asks for tree_uid::kAll.
    defaults.remove(kOutlineSelectionDefaultsKey);
  }
}

void VXTreeController::setExpanded(const QModelIndex& index, bool expanded) {
  if (swapping_) return;
  const TreeObjectPtr node = model_->nodeForIndex(index);
  if (!node || !node->uid()) return;
  if (expanded) {
    expandedItemsUID_.insert(*node->uid());
  } else {
    expandedItemsUID_.remove(*node->uid());
  }
  storeExpansion();
}

void VXTreeController::storeExpansion() {
  QStringList uids(expandedItemsUID_.begin(), expandedItemsUID_.end());
  // A set has no fixed order; sorting gives the same array for the same groups.
  uids.sort();
  ValueArray array;
  for (const QString& uid : uids) array.push_back(Value(uid));
  UserDefaults::standard().setValue(kOutlineExpansionDefaultsKey, Value(array));
}

void VXTreeController::activateEditing(const QString& uid) {
  nextActivateEditing_ = false;
  LumoLogger::log().log(QStringLiteral("#tree nextActivateEditing %1").arg(uid), kLogDebug);
  // found is the first match's place in forEachNode's order, whatever the outline has collapsed.
  // With an outline, a row that cannot be edited returns below, before editingRequested.
  int row = 0, found = -1;
  forEachNode(content_, [&](TreeObject& node) {
    if (node.uid() == uid && found < 0) found = row;
    ++row;
  });
  if (treeView_) {
    const QModelIndex index = model_->indexForUID(uid);
    // A row inside a collapsed group has no cell to edit.
    if (!index.isValid() || (index.parent().isValid() && !treeView_->isExpanded(index.parent()))) {
      LumoLogger::log().log(QStringLiteral("#tree Treeview not found %1").arg(found), kLogWarning);
      return;
    }
    treeView_->setCurrentIndex(index);
    treeView_->edit(index);
  }
  if (found >= 0) Q_EMIT editingRequested(found);
}

void VXTreeController::becomeFirstResponderAtRow(int row) {
  LumoLogger::log().log(QStringLiteral("#tree becomeFirstResponderAtRow %1").arg(row), kLogDebug);
  if (treeView_) {
    // Counts visible rows from the top: row 2 takes two steps down from the first. A row past the
    // end makes the index invalid and nothing is edited, but the signal is still sent.
    QModelIndex index = model_->index(0, 0);
    for (int i = 0; i < row && index.isValid(); ++i) index = treeView_->indexBelow(index);
    if (index.isValid()) {
      treeView_->setCurrentIndex(index);
      treeView_->edit(index);
    }
  }
  Q_EMIT editingRequested(row);
}

VXPopover* VXTreeController::doAction(const QModelIndex& index, const QRect& rect) {
  const TreeObjectPtr node = model_->nodeForIndex(index);
  if (!node || !treeView_) return nullptr;
  std::unique_ptr<qySettingsPopoverViewController> settings = settingsViewControllerFor(*node);
  if (!settings) return nullptr;
  settings->setRepresentedObject(QVariant::fromValue(model_->recordOf(*node)));
  auto* popover = new VXPopover(treeView_->window());
  settings->setPopover(popover);
  // release() gives up ownership of the settings controller, so its object and popover are set
  // before this call.
  popover->showRelativeTo(treeView_->viewport(), rect, settings.release());
  popover_ = popover;
  return popover;
}

void VXTreeController::setDestinationViewController(VXViewController* controller) {
  destination_ = controller;
  shownKind_ = DetailKind::None;
  if (destinationView_) destinationView_->setViewController(controller);
  Q_EMIT detailChanged();
}

int64_t VXTreeController::documentCount() const {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  return library ? library->count() : 0;
}

void VXTreeController::install(VXViewController* controller, DetailKind kind) {
  destination_ = controller;
  shownKind_ = kind;
  if (destinationView_) destinationView_->setViewController(controller);
}

// The view is asked first, because its controller can be changed without going through install.
VXViewController* VXTreeController::installedViewController() const {
  return destinationView_ ? destinationView_->viewController() : destination_.data();
}

void VXTreeController::doShowViewController() {
  VXViewController* installed = installedViewController();
  if (documentCount() < 1) {
    if (installed != placeholder_.get()) install(placeholder_.get(), DetailKind::Placeholder);
  } else {
    const bool table = UserDefaults::standard().intValue(kViewModeDefaultsKey, 0) == 1;
    const DetailKind kind = table ? DetailKind::Table : DetailKind::List;
    // Anything else shown there (the library settings form) leaves with this refresh.
    if (!installed || installed != list_.get() || shownKind_ != kind) {
      const DetailFactory& factory = table ? detailClasses().table : detailClasses().list;
      // The view drops the old controller before reset destroys it.
      if (destinationView_) destinationView_->setViewController(nullptr);
      // Without a registered factory list_ is null; no controller is shown and each later refresh
      // with documents tries again.
      list_.reset(factory ? factory() : nullptr);
      install(list_.get(), kind);
    }
    if (destination_) {
      const TreeObjectPtr node = selectedNode();
      destination_->setRepresentedObject(node ? QVariant::fromValue(node) : QVariant());
    }
  }
  Q_EMIT detailChanged();
}

void VXTreeController::doUpdatePlaceholder() {
  // No documents and a list shown gives true against false, so it refreshes; five documents and a
  // list gives false twice, so the list is left as it is.
  const bool placeholderShown = installedViewController() == placeholder_.get();
  if ((documentCount() < 1) != placeholderShown) doShowViewController();
}

}  // namespace qd
