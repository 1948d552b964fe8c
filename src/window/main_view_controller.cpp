/*
 * Connects a library's sidebar tree with the detail area beside it and carries out the window's
 * commands. Showing the view builds a first tree at once and starts the observers, two work queues
 * and a one-second timer; hiding it, or detaching the library, takes them down again. Later tree
 * builds and badge counts run in child contexts on the queues and post their results to the main
 * thread, where a result is dropped if its operation was cancelled or the controller is gone. An
 * applied build starts a new badge count, since the counts belong to the tree content. Context
 * menu commands act on the node remembered when the menu was built.
 */
#include "window/main_view_controller.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "import/module/vx_import.h"
#include "library/vx_ledra_library.h"
#include "library/window/file_menu_commands.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "model/document_schema.h"
#include "model/record_filters.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/kit/dates.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "settings/library/library_settings_view_controller.h"
#include "uikit/localize.h"
#include "uikit/responder_chain.h"
#include "uikit/view_alpha.h"
#include "uikit/vx_split_view.h"
#include "uikit/vx_view.h"
#include "window/dock_badge.h"
#include "window/recent_list.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/sidebar_model.h"
#include "window/sidebar/sidebar_predicates.h"
#include "window/sidebar/vx_state.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qd {
namespace {

// An operation whose work can ask whether it was cancelled.
class CancellableOperation : public Operation {
 public:
  // The work receives the operation itself, so it can poll isCancelled() between its steps;
  // cancelling does not interrupt a step that is already running.
  explicit CancellableOperation(std::function<void(const Operation&)> work) : work_(std::move(work)) {}

 protected:
  void main() override { work_(*this); }

 private:
  std::function<void(const Operation&)> work_;
};

// Reports a call from the wrong thread but does not stop it; the caller carries on.
void checkMainThread() {
  if (!isMainThread()) softAssertFailed("!!([LumoQueue isMain])", QStringLiteral("Code running outside of main thread."));
}

// Built once and then shared. A document whose confirmed value is nil counts as unconfirmed, just
// like one with false.
const Predicate& dockBadgePredicate() {
  static const Predicate predicate = Predicate::format(
      QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE) AND (confirmed == nil OR confirmed == false)"));
  return predicate;
}

// A missing sender and a sender without a "tag" property both give 0, so 0 cannot be told apart
// from a real tag of 0.
int tagOf(QObject* sender) { return sender ? sender->property("tag").toInt() : 0; }

// The entity of the records a group's nodes stand for.
std::shared_ptr<BaseSchema> recordOfNode(const TreeObjectPtr& node, ObjectContext& context) {
  // Gives null for nodes that stand for no record, such as a fixed group without an object id, and
  // for objects that are not a BaseSchema.
  if (!node || !node->objectId()) return nullptr;
  return std::dynamic_pointer_cast<BaseSchema>(context.existingObject(*node->objectId()));
}

// Calls done(true) when the user confirms; as a sheet on the window, or at once without one.
void confirm(QWidget* window, const QString& text, const QString& information, const QString& confirmTitle,
             std::function<void()> done) {
  // The box deletes itself on close, so nobody keeps a pointer to it. open() returns at once: code
  // after confirm() runs before the user has answered.
  auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, window);
  box->setObjectName(QStringLiteral("confirmation"));
  box->setInformativeText(information);
  QAbstractButton* yes = box->addButton(confirmTitle, QMessageBox::AcceptRole);
  box->addButton(localize(QStringLiteral("Cancel")), QMessageBox::RejectRole);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::buttonClicked, box, [yes, done = std::move(done)](QAbstractButton* button) {
    // Cancelling leaves done uncalled. Posting it lets the button handler return first, so the
    // callback does not run inside the box's own signal.
    if (button == yes) postToMain(done);
  });
  box->open();
}

}  // namespace

VXMainViewController::VXMainViewController(QObject* parent) : VXViewController(parent) {}

// The factory may be shared with the library and outlive this controller. Its detach handler
// captures this, so it has to be cleared here or a later detach would call into a destroyed
// object.
VXMainViewController::~VXMainViewController() {
  removeObservers();
  if (treeFactory_) treeFactory_->setDetachHandler(nullptr);
  LumoLogger::log().info(QStringLiteral("#lib main vc dealloc"));
}

void VXMainViewController::install() {
  VXTreeFactory::registerWithLibraries();
  VXState::registerWithLibraries();
  setMainViewControllerFactory([] { return std::make_unique<VXMainViewController>(); });
  // The static initializer runs once per process, so calling install() again does not add a second
  // menu command.
  static const bool menuRegistered = [] {
    registerFileMenuCommand([](QMenu& menu, QWidget* window, const std::shared_ptr<VXLedraLibrary>&) {
      QAction* item = menu.addAction(localize(QStringLiteral("Library Settings...")));
      item->setObjectName(QStringLiteral("doShowLibrarySettings"));
      item->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Comma));
      // The guarded pointer turns null if the window goes before the item is triggered;
      // qobject_cast accepts null, so showLibrarySettingsOf() then does nothing.
      QObject::connect(item, &QAction::triggered, &menu,
                       [window = QPointer<QWidget>(window)] { showLibrarySettingsOf(window.data()); });
    });
    return true;
  }();
  (void)menuRegistered;
}

void VXMainViewController::showLibrarySettingsOf(QWidget* window) {
  // The window's main view controller answers among its supplemental targets.
  auto* libraryWindow = qobject_cast<VXLibraryWindow*>(window);
  // This controller is registered as a target from viewDidAppear() to viewWillDisappear(), so the
  // command has no effect while the main view is hidden.
  QObject* target = libraryWindow
                        ? libraryWindow->supplementalTargetForAction(QByteArrayLiteral("doShowLibrarySettings"), nullptr)
                        : nullptr;
  if (auto* main = qobject_cast<VXMainViewController*>(target)) main->doShowLibrarySettings(nullptr);
}

QWidget* VXMainViewController::loadView() {
  auto* root = new VXSplitView;
  root->setObjectName(QStringLiteral("mainView"));
  root->setProperty("minLeft", 150);
  auto* sidebar = new QWidget(root);
  sidebar->setObjectName(QStringLiteral("sidebar"));
  auto* column = new QVBoxLayout(sidebar);
  column->setContentsMargins(0, 0, 0, 0);
  sidebarView_ = new VXView(sidebar);
  sidebarView_->setObjectName(QStringLiteral("sidebarOutline"));
  sidebarView_->setMenuDelegate(this);
  auto* outline = new VXOutlineView(sidebarView_);
  outline->setMenuDelegate(this);
  auto* outlineLayout = new QVBoxLayout(sidebarView_);
  outlineLayout->setContentsMargins(0, 0, 0, 0);
  outlineLayout->addWidget(outline);
  outlineView_ = outline;
  column->addWidget(sidebarView_, 1);
  auto* bar = new QHBoxLayout;
  auto* archived = new QToolButton(sidebar);
  archived->setObjectName(QStringLiteral("archivedButton"));
  archived->setCheckable(true);
  archived->setText(localize(QStringLiteral("Hide Archived")));
  // The lambda reads the member when clicked, not now, so it does not matter that archivedButton_
  // is assigned on the next line.
  connect(archived, &QToolButton::clicked, this, [this] { doToggleArchiveVisibility(archivedButton_); });
  archivedButton_ = archived;
  auto* progress = new QProgressBar(sidebar);
  progress->setObjectName(QStringLiteral("progressIndicator"));
  progress->setTextVisible(false);
  progress->hide();
  progressIndicator_ = progress;
  auto* stop = new QToolButton(sidebar);
  stop->setObjectName(QStringLiteral("progressStop"));
  stop->setText(localize(QStringLiteral("Stop")));
  stop->hide();
  connect(stop, &QToolButton::clicked, this, [this] { doStopImport(progressStop_); });
  progressStop_ = stop;
  bar->addWidget(archived);
  bar->addWidget(progress, 1);
  bar->addWidget(stop);
  column->addLayout(bar);
  destinationView_ = new VXView(root);
  destinationView_->setObjectName(QStringLiteral("destinationView"));
  root->resize(1100, 650);
  root->setDividerPosition(200);
  return root;
}

// Runs after loadView(), whose outline and destination views are handed to the tree controller
// here. Content follows later, in addObservers(), once the view is shown.
void VXMainViewController::viewDidLoad() {
  treeController_ = new VXTreeController(this);
  std::shared_ptr<VXLedraLibrary> library = this->library();
  treeController_->setLibrary(library);
  treeController_->setDestinationView(destinationView_);
  treeController_->setTreeView(outlineView_);
  setNodeAtPoint([this](const QPoint& point) -> std::pair<int, TreeObjectPtr> {
    const QModelIndex index = outlineView_ ? outlineView_->indexAt(point) : QModelIndex();
    if (!index.isValid()) return {-1, nullptr};
    int row = 0;
    // The row is the number of visible rows above the hit: the third visible row gives 2. A point
    // beside the rows gives -1 and no node, which menuForView() passes on unchanged.
    for (QModelIndex above = outlineView_->indexAbove(index); above.isValid(); above = outlineView_->indexAbove(above)) ++row;
    return {row, treeController_->model()->nodeForIndex(index)};
  });
  if (library) treeFactory_ = VXTreeFactory::of(*library);
  if (!treeFactory_) {
    // A library opened without the window's modules: the factory is this controller's own.
    treeFactory_ = std::make_shared<VXTreeFactory>();
    treeFactory_->setLibrary(library);
  }
  // The order matters: first the queues and the timer stop, so no new work reaches the context,
  // then the detail area lets go of the settings form, and last the form is destroyed.
  treeFactory_->setDetachHandler([this] {
    removeObservers();
    // The settings form observes the library's context, which goes next.
    if (isLibrarySettingsActive()) treeController_->doShowViewController();
    librarySettings_.reset();
  });
  view()->installEventFilter(this);
}

// Turns Qt's show and hide events into viewDidAppear() and viewWillDisappear(). visible_ keeps the
// two strictly alternating, so a repeated show does not set up the observers twice. The event
// itself is passed on.
bool VXMainViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()) {
    if (event->type() == QEvent::Show && !visible_) {
      visible_ = true;
      viewDidAppear();
    } else if (event->type() == QEvent::Hide && visible_) {
      visible_ = false;
      viewWillDisappear();
    }
  }
  return VXViewController::eventFilter(watched, event);
}

// The observers and the tree content are set up before the detail area is shown and before imports
// start, so progress notices from an import find their observer in place.
void VXMainViewController::viewDidAppear() {
  cancelled_ = false;
  addObservers();
  auto* window = qobject_cast<VXLibraryWindow*>(view()->window());
  if (window) window->registerSupplementalTarget(this);
  if (treeController_) treeController_->doShowViewController();
  if (std::shared_ptr<VXLedraLibrary> library = this->library())
    if (std::shared_ptr<VXImport> import = VXImport::of(*library)) import->kickOffImports();
}

void VXMainViewController::viewWillDisappear() {
  if (auto* window = qobject_cast<VXLibraryWindow*>(view()->window())) window->unregisterSupplementalTarget(this);
  removeObservers();
}

// Without an open library it returns early and leaves the queues null, which the refresh methods
// read as "not active".
void VXMainViewController::addObservers() {
  cancelled_ = false;
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc() || !treeFactory_) return;
  // The first tree is built synchronously on the library's own context, so the sidebar is filled
  // as soon as it appears; later builds go through updateContentForce().
  treeContent_ = treeFactory_->generateContent(*library->moc(), sidebarSettingsOf(*library));
  if (treeController_) treeController_->setContent(treeContent_);
  needsBadgeUpdate_ = true;
  renderQueue_ = std::make_unique<OperationQueue>(QStringLiteral("sidebar render"), OperationQueueOptions{1});
  badgeQueue_ = std::make_unique<OperationQueue>(QStringLiteral("sidebar badges"), OperationQueueOptions{1});
  // Clears earlier registrations, so a second call without removeObservers() does not handle a
  // notification twice.
  observers_.removeAll();
  observers_.observe(kShouldSelectTreeNodeNotification, [this](const Notification& n) {
    checkMainThread();
    const Value uid = notificationObject(n);
    if (!uid.isString() || !treeController_) return;
    // Selecting the node that is already selected is skipped.
    if (treeController_->selectedUid() != uid.toString()) refreshDocumentsForUID(uid.toString());
  });
  observers_.observe(kShouldUpdateProgressUINotification,
                     [this](const Notification& n) { handleProgress(notificationObject(n)); });
  observers_.observe(kShouldUpdateTreeNotification, [this](const Notification& n) {
    const Value force = notificationObject(n);
    updateContentForce(force.isBool() && force.toBool());
  });
  // Only raises a flag. The timer picks it up, so fifty notifications within one second lead to
  // one count, not fifty.
  observers_.observe(kShouldUpdateBadgeNotification, [this](const Notification&) { needsBadgeUpdate_ = true; });
  observers_.observe(kShouldUpdateViewNotification, [this](const Notification&) { updateContentForce(true); });
  observers_.observe(kDidChangeDocumentCountNotification, [this](const Notification&) {
    if (treeController_) treeController_->doUpdatePlaceholder();
  });
  startUITimer();
  updateArchivedButton();
}

void VXMainViewController::removeObservers() {
  // Observers and timer go first, so that nothing can queue new work while the queues are being
  // emptied and destroyed. Calling this again is harmless, as the null checks and resets allow for
  // queues that are already gone.
  observers_.removeAll();
  stopUITimer();
  // Waits for a running count or build: their child contexts must go before the library's.
  if (badgeQueue_) badgeQueue_->cancelAllOperations();
  if (renderQueue_) renderQueue_->cancelAllOperations();
  badgeQueue_.reset();
  renderQueue_.reset();
}

void VXMainViewController::startUITimer() {
  stopUITimer();
  timer_ = std::make_unique<QTimer>();
  timer_->setInterval(1000);
  connect(timer_.get(), &QTimer::timeout, this, &VXMainViewController::handleUITimer);
  timer_->start();
}

void VXMainViewController::stopUITimer() { timer_.reset(); }

// Runs once a second while the view is active. The dashboard notification goes out on every tick,
// whether or not the badges needed a count.
void VXMainViewController::handleUITimer() {
  checkMainThread();
  if (needsBadgeUpdate_) updateBadges();
  postInterfaceNotification(kShouldUpdateDashboardNotification);
}

// Counts in a child context on the badge queue, then hands the result to the main thread. A count
// still waiting or running is cancelled first, as the new one replaces it.
void VXMainViewController::updateBadges() {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!badgeQueue_ || !library || !library->moc()) return;
  badgeQueue_->cancelAllOperations();
  std::shared_ptr<ObjectContext> child = library->moc()->newChildContext();
  // Read on the main thread together with the creation of the child context, before the operation
  // runs; true when the library's context has no unsaved changes.
  const bool storedOnly = !library->moc()->hasChanges();
  // The worker tests alive, a weak pointer that can be checked from another thread; self is a
  // QPointer to a main-thread object and is used only in the posted part.
  auto operation = std::make_shared<CancellableOperation>(
      [child, storedOnly, content = treeContent_, factory = treeFactory_, self = QPointer<VXMainViewController>(this),
       alive = std::weak_ptr<int>(alive_)](const Operation& op) {
        if (op.isCancelled() || alive.expired()) return;
        int64_t unconfirmed = 0;
        child->performAndWait([&] {
          // updateBadgeCounts() gives one total for each predicate passed; the list holds just the
          // dock badge predicate, hence [0]. If the operation was cancelled the 0 from above
          // stays, and the next check discards it.
          if (!op.isCancelled())
            unconfirmed = factory->updateBadgeCounts(content, *child, storedOnly, {dockBadgePredicate()})[0];
        });
        if (op.isCancelled()) return;
        // The operation may be cancelled between this post and its run, so it is checked once more
        // there. It is held weakly because its work owns the child context, which a waiting
        // closure must not keep alive beyond the library's.
        postToMain([self, alive, unconfirmed, op = std::weak_ptr<const Operation>(op.shared_from_this())] {
          auto running = op.lock();
          if (alive.expired() || !self || (running && running->isCancelled())) return;
          // Cleared only when a result has arrived. A cancelled count leaves the flag as it was,
          // so the next timer tick tries again.
          self->needsBadgeUpdate_ = false;
          self->treeFactory_->updateBadges(self->treeContent_);
          self->unconfirmedCount_ = unconfirmed;
          setDockBadgeCount(unconfirmed, self->dockBus_.value_or(QDBusConnection::sessionBus()));
          ++self->badgeCountsDone_;
          postInterfaceNotification(kShouldUpdateTreeCellNotification);
          Q_EMIT self->badgesUpdated();
        });
      });
  badgeQueue_->addOperation(operation);
}

// Rebuilds the tree in a child context and passes it to applyContent() on the main thread. force
// replaces the shown tree even if the new one is equal.
void VXMainViewController::updateContentForce(bool force) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc() || !renderQueue_) return;
  // Testing renderQueue_ covers badgeQueue_ too, since the two are created and destroyed together.
  // The running count is cancelled because it works on content that is about to be replaced;
  // applyContent() starts another.
  badgeQueue_->cancelAllOperations();
  renderQueue_->cancelAllOperations();
  updateArchivedButton();
  std::shared_ptr<ObjectContext> child = library->moc()->newChildContext();
  auto operation = std::make_shared<CancellableOperation>(
      [child, settings = sidebarSettingsOf(*library), factory = treeFactory_, force,
       self = QPointer<VXMainViewController>(this), alive = std::weak_ptr<int>(alive_)](const Operation& op) {
        if (op.isCancelled() || alive.expired()) return;
        TreeContent content;
        child->performAndWait([&] { content = factory->generateContent(*child, settings); });
        if (op.isCancelled()) return;
        postToMain([self, alive, force, content = std::move(content),
                    op = std::weak_ptr<const Operation>(op.shared_from_this())]() mutable {
          auto running = op.lock();
          if (alive.expired() || !self || (running && running->isCancelled())) return;
          self->applyContent(std::move(content), force);
        });
      });
  renderQueue_->addOperation(operation);
}

void VXMainViewController::applyContent(TreeContent content, bool force) {
  // An equal tree is left in place, so an unforced refresh does not reset the outline without
  // need. New content goes through the factory's badge update before the tree controller gets it.
  if (force || !treeContentsEqual(treeContent_, content)) {
    treeFactory_->updateBadges(content);
    treeContent_ = std::move(content);
    if (treeController_) treeController_->setContent(treeContent_);
    Q_EMIT contentSwapped();
  }
  // Also runs when the tree was kept: the counts can change while the nodes stay the same.
  updateBadges();
}

// Without a uid the current selection is selected again, which refreshes it; with neither, nothing
// happens.
void VXMainViewController::refreshDocumentsForUID(const std::optional<QString>& uid) {
  if (!treeController_) return;
  std::optional<QString> wanted = uid ? uid : treeController_->selectedUid();
  if (wanted) treeController_->selectNodeByUID(*wanted);
}

void VXMainViewController::handleProgress(const Value& progress) {
  checkMainThread();
  if (!progressIndicator_) return;
  const int64_t max = progress[QStringLiteral("max")].asDouble().value_or(0);
  const int64_t value = progress[QStringLiteral("value")].asDouble().value_or(0);
  // With max 10, value 0 shows a busy bar, 4 shows 4 of 10, and 10 hides it. Missing numbers count
  // as 0, so an empty notice gives 0 >= 0 and also ends the display.
  const bool done = value >= max;
  if (value == 0 || cancelled_) {
    progressIndicator_->setRange(0, 0);  // a busy bar, animated while shown
  } else {
    progressIndicator_->setRange(0, static_cast<int>(max));
    progressIndicator_->setValue(static_cast<int>(value));
  }
  progressIndicator_->setHidden(done);
  // The archive button and the progress controls take turns: one is hidden while the other shows.
  // After a stop request the stop button stays hidden although the bar may still run.
  if (archivedButton_) archivedButton_->setHidden(!done);
  if (progressStop_) progressStop_->setHidden(cancelled_ || done);
}

void VXMainViewController::doStopImport(QObject*) {
  // Set before the import is told to stop, so progress notices that still arrive show a busy bar
  // and do not bring the stop button back. finishStop() clears it.
  cancelled_ = true;
  if (progressStop_) progressStop_->hide();
  if (progressIndicator_) setAlphaValue(progressIndicator_, 0.5);
  std::shared_ptr<VXLedraLibrary> library = this->library();
  std::shared_ptr<VXImport> import = library ? VXImport::of(*library) : nullptr;
  if (!import) {
    finishStop();
    return;
  }
  import->stopAllWithCompletionBlock([self = QPointer<VXMainViewController>(this), alive = std::weak_ptr<int>(alive_)] {
    postToMain([self, alive] {
      if (!alive.expired() && self) self->finishStop();
    });
  });
}

// Puts the bottom bar back to its idle state and restores the full opacity that doStopImport()
// lowered; without this the next import's bar would look dimmed.
void VXMainViewController::finishStop() {
  if (progressIndicator_) {
    progressIndicator_->hide();
    setAlphaValue(progressIndicator_, 1.0);
  }
  if (archivedButton_) archivedButton_->show();
  if (progressStop_) progressStop_->setHidden(true);
  cancelled_ = false;
}

void VXMainViewController::updateArchivedButton() {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!archivedButton_ || !library || !library->moc()) return;
  std::shared_ptr<LocalSchema> local = library->settingsLocal();
  // setChecked() does not emit clicked, so syncing the button with the setting cannot toggle the
  // setting back.
  archivedButton_->setChecked(local && local->flag(QStringLiteral("lShowArchived")));
}

// False when there is no open library as well as when the save fails.
bool VXMainViewController::saveLibrary() {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  return library && library->moc() && qySaveAndHandleError(*library->moc());
}

// Remembers the node and row for the commands, which run later and get no node of their own. The
// menu has no parent, so the caller must take care of deleting it.
QMenu* VXMainViewController::menuForNode(const TreeObjectPtr& node, int row) {
  contextNode_ = node;
  contextRow_ = row;
  auto* menu = new QMenu;
  auto add = [&](const char* title, const char* action) {
    QAction* item = menu->addAction(localize(QLatin1String(title)));
    item->setProperty("action", QByteArray(action));
    // action points to a string literal, which lives as long as the program, so capturing the bare
    // pointer is enough. The command travels along the responder chain from the view and is not
    // called directly.
    connect(item, &QAction::triggered, this, [this, item, action] {
      sendAction(QByteArray(action), item, isViewLoaded() ? view() : nullptr);
    });
  };
  const std::optional<QString> uid = node ? node->uid() : std::nullopt;
  std::shared_ptr<VXLedraLibrary> library = this->library();
  std::shared_ptr<BaseSchema> record =
      library && library->moc() ? recordOfNode(node, *library->moc()) : nullptr;
  // Fixed groups are told apart by uid and come first; the record commands are offered only for a
  // node that matched none of them. A node without a uid equals none of these constants.
  if (uid == tree_uid::kTrash) {
    add("Empty Trash", "doTrashDeletePermanentlyAll");
  } else if (uid == tree_uid::kSenders || uid == tree_uid::kSendersUnassigned) {
    add("New Contact", "doAddSender");
  } else if (uid == tree_uid::kCategories || uid == tree_uid::kCategoryUnassigned) {
    add("New Category", "doAddCategory");
  } else if (uid == tree_uid::kTags || uid == tree_uid::kTagsUnassigned) {
    add("New Tag", "doAddTag");
  } else if (uid == tree_uid::kRecent) {
    add("Reset List", "doResetRecentList");
    add("Last 24h group", "doResetRecentList24h");
  } else if (record) {
    add(record->isArchived() ? "Unarchive" : "Archive", "doToggleArchive");
    add("Rename", "doRenameFromMenu");
    add("Delete", "doDeleteFromContextMenu");
  }
  return menu;
}

// A click that hits no node still gives a menu, just an empty one, and clears the remembered node
// so that no command acts on an earlier one.
QMenu* VXMainViewController::menuForView(QWidget*, QContextMenuEvent* event) {
  std::pair<int, TreeObjectPtr> hit{-1, nullptr};
  if (nodeAtPoint_ && event) hit = nodeAtPoint_(event->pos());
  return menuForNode(hit.second, hit.first);
}

void VXMainViewController::addRecord(const QString& entityName) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  BaseSchemaPtr record = qyCreateRecordWithMoc(entityName, *library->moc(), std::nullopt, QString());
  if (!record) return;
  if (treeController_) {
    // Both are set before the save, so the tree controller already knows what to select and edit
    // when the new record reaches the tree.
    treeController_->setNextActivateEditing(true);
    treeController_->setNextUIDToBeSelected(record->uid());
  }
  qySaveAndHandleError(*library->moc());
}

void VXMainViewController::doAddSender(QObject*) {
  LumoLogger::log().log(QStringLiteral("#tree add contact"), kLogDebug);
  addRecord(ContactSchema::kEntityName);
}

void VXMainViewController::doAddCategory(QObject*) { addRecord(CategorySchema::kEntityName); }

void VXMainViewController::doAddTag(QObject*) { addRecord(TagSchema::kEntityName); }

void VXMainViewController::doRenameFromMenu(QObject*) {
  // Row 0 and the -1 of a missed click are refused.
  if (contextRow_ >= 1 && treeController_) treeController_->becomeFirstResponderAtRow(contextRow_);
}

void VXMainViewController::doDeleteFromContextMenu(QObject*) { deleteItem(contextNode_.lock()); }

void VXMainViewController::deleteItem(const TreeObjectPtr& node) {
  if (!node || !node->objectId()) return;
  // Keeps the object id, not the record: the confirmation can stay open for a while, and the
  // record is looked up again when the deletion really runs. If it no longer exists, nothing
  // happens.
  auto remove = [self = QPointer<VXMainViewController>(this), id = *node->objectId()] {
    if (!self) return;
    std::shared_ptr<VXLedraLibrary> library = self->library();
    if (!library || !library->moc()) return;
    try {
      auto record = std::dynamic_pointer_cast<BaseSchema>(library->moc()->existingObject(id));
      if (!record) return;
      record->setQyIsDeleted(true);
      qySaveAndHandleError(*library->moc());
    } catch (const std::exception& e) {
      // The record stays as it was; nothing the user can do about it here.
      LumoLogger::log().warn(QStringLiteral("#tree delete failed: ") + QString::fromUtf8(e.what()));
    }
  };
  // A node with a count of 0 is deleted without asking; from 1 on the user has to confirm, with
  // the node's title in the question.
  if (node->count() < 1) {
    remove();
    return;
  }
  const QString text =
      localize(QStringLiteral("Are you sure you want to delete \"%@\"?")).replace(QStringLiteral("%@"), node->title().value_or(QString()));
  confirm(isViewLoaded() ? view()->window() : nullptr, text, QString(), localize(QStringLiteral("Delete")), remove);
}

void VXMainViewController::doToggleArchive(QObject*) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  // The node is held weakly, so if the tree was rebuilt since the menu opened, lock() may give
  // null and the command does nothing.
  std::shared_ptr<BaseSchema> record = recordOfNode(contextNode_.lock(), *library->moc());
  if (!record) return;
  record->setValue(QStringLiteral("archived"), Value(!record->isArchived()));
  qySaveAndHandleError(*library->moc());
}

void VXMainViewController::doToggleArchiveVisibility(QObject*) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  std::shared_ptr<LocalSchema> local = library->settingsLocal();
  if (!local) return;
  local->setValue(QStringLiteral("lShowArchived"), Value(!local->flag(QStringLiteral("lShowArchived"))));
  saveLibrary();
  // The click has already flipped the checkable button by itself; this sets it to what the setting
  // now says.
  updateArchivedButton();
}

void VXMainViewController::doUpdateViewMode(QObject* sender) {
  // Only a menu action changes the stored view mode. A call from another sender just shows the
  // detail view again with the mode already stored.
  if (qobject_cast<QAction*>(sender)) UserDefaults::standard().setValue(kViewModeDefaultsKey, Value(int64_t(tagOf(sender))));
  if (treeController_) treeController_->doShowViewController();
}

bool VXMainViewController::isLibrarySettingsActive() const {
  return treeController_ && qobject_cast<LibrarySettingsViewController*>(treeController_->destinationViewController());
}

// Works as a toggle: when the form is already showing, the normal detail view returns first and
// the form is destroyed after it has been replaced.
void VXMainViewController::doShowLibrarySettings(QObject*) {
  if (!treeController_) return;
  if (isLibrarySettingsActive()) {
    treeController_->doShowViewController();
    librarySettings_.reset();
    return;
  }
  // A new form each time: nothing of an earlier opening is kept.
  auto form = std::make_unique<LibrarySettingsViewController>();
  // Whatever replaces the form (another sidebar selection) ends it, and its hold on the context.
  connect(treeController_, &VXTreeController::detailChanged, form.get(), [this] {
    // Queued, because the signal arrives while the controllers are being exchanged and the form
    // should not be deleted in the middle of that. By the time it runs the exchange is over, so
    // the check sees the final controller and keeps a form that was just opened.
    QMetaObject::invokeMethod(
        this, [this] { if (!isLibrarySettingsActive()) librarySettings_.reset(); }, Qt::QueuedConnection);
  });
  // The new form is shown before the member takes it over. If librarySettings_ still holds an
  // older form, that one is destroyed only after it has left the detail area.
  treeController_->setDestinationViewController(form.get());
  librarySettings_ = std::move(form);
}

void VXMainViewController::doJournalView(QObject* sender) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  // The sender's tag is the journal value itself; validateUserInterfaceItem() compares the same
  // tag to set the check mark.
  if (std::shared_ptr<SettingsSchema> shared = library->settingsSynced()) shared->setQyJournal(tagOf(sender));
}

void VXMainViewController::doEmptyTrash(QObject* sender) { doTrashDeletePermanentlyAll(sender); }

void VXMainViewController::doTrashDeletePermanentlyAll(QObject*) {
  // Held weakly, so an open question does not keep the library alive; if the library is closed
  // before the answer, confirming does nothing.
  std::weak_ptr<VXLedraLibrary> weak = library();
  confirm(isViewLoaded() ? view()->window() : nullptr, localize(QStringLiteral("trash.alertTitle")),
          localize(QStringLiteral("trash.alertMessage")), localize(QStringLiteral("OK")), [weak] {
            std::shared_ptr<VXLedraLibrary> library = weak.lock();
            if (!library || !library->moc()) return;
            // The trash is fetched after the confirmation, so documents added while the question
            // was open are included. A failed fetch counts as an empty list.
            for (const RecordPtr& record :
                 qyFetchReadingAll(*library->moc(), DocumentSchema::kEntityName, Predicate::format(kTrashFilter))
                     .value_or(std::vector<RecordPtr>{}))
              if (auto document = std::dynamic_pointer_cast<BaseSchema>(record)) document->setQyIsDeleted(true);
            library->saveDocument();
          });
}

void VXMainViewController::doResetRecentList(QObject*) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  // Stores the reset value computed from the current time, while the 24h variant below stores 0.
  // Both save before selecting the recent list, so the setting is in place when it is shown.
  if (std::shared_ptr<SettingsSchema> shared = library->settingsSynced())
    shared->setValue(QStringLiteral("sImportDateRecent"), Value(double(recentListResetValue(Clock::now()))));
  saveLibrary();
  if (treeController_) treeController_->selectNodeByUID(tree_uid::kRecent);
}

void VXMainViewController::doResetRecentList24h(QObject*) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  if (std::shared_ptr<SettingsSchema> shared = library->settingsSynced())
    shared->setValue(QStringLiteral("sImportDateRecent"), Value(0.0));
  saveLibrary();
  if (treeController_) treeController_->selectNodeByUID(tree_uid::kRecent);
}

void VXMainViewController::doNewEntry(QObject*) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  if (!library || !library->moc()) return;
  std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*library->moc());
  if (!document) return;
  // Read once, so the document's date and its import group date are exactly equal.
  const QDateTime now = Clock::now();
  document->setValue(QStringLiteral("date"), Value(now));
  document->setValue(QStringLiteral("importGroupDate"), Value(now));
  document->setValue(QStringLiteral("busy"), Value(false));
  // Saved before the selection is requested, so listeners looking for the uid can find a stored
  // document.
  qySaveAndHandleError(*library->moc());
  postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value(document->uid()));
}

// Flips the boolean default named by the sender's "defaultsKey" property. The notification then
// leads to a forced rebuild through the observer set in addObservers().
void VXMainViewController::doUpdateView(QObject* sender) {
  checkMainThread();
  const QString key = sender ? sender->property("defaultsKey").toString() : QString();
  QD_SOFT_ASSERT(!!(!key.isEmpty()));
  if (key.isEmpty()) return;
  UserDefaults::standard().setValue(key, Value(!UserDefaults::standard().boolValue(key)));
  postInterfaceNotification(kShouldUpdateViewNotification);
}

// The return value enables the item; actions not named here are enabled. Without a library or its
// synced settings the three add commands are off, because their settings read as false.
bool VXMainViewController::validateUserInterfaceItem(const QByteArray& action, QAction* item) {
  std::shared_ptr<VXLedraLibrary> library = this->library();
  std::shared_ptr<SettingsSchema> shared = library && library->moc() ? library->settingsSynced() : nullptr;
  auto setting = [&](const char* key) { return shared && shared->flag(QLatin1String(key)); };
  if (action == "doAddSender") return setting("sShowContact");
  if (action == "doAddCategory") return setting("sShowCategory");
  if (action == "doAddTag") return setting("sShowTag");
  if (action == "doUpdateViewMode" && item) {
    item->setCheckable(true);
    // With no stored view mode the comparison uses 0, so the item with tag 0 is checked.
    item->setChecked(tagOf(item) == UserDefaults::standard().value(kViewModeDefaultsKey).asDouble().value_or(0));
  }
  if (action == "doJournalView" && item) {
    item->setCheckable(true);
    item->setChecked(shared && tagOf(item) == shared->qyJournal());
  }
  return true;
}

}  // namespace qd
