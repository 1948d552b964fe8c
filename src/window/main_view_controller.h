// VXMainViewController: the sidebar side of the library window and the spine of the main
// window. It owns the sidebar's nodes (built by the library's tree factory), the tree
// controller that selects among them, a one-second interface timer, the badge counting and
// the rebuilding of the nodes on two background queues (one operation each; a new request
// cancels the waiting one), the import progress bar with its stop button, the toggle that
// hides archived records, the sidebar's context menu and its commands.
//
// Main thread only. The queues' operations read a private child context of the library's
// context and hand values and object ids back to the main thread; they never hold the
// controller. Closing the library stops them before its context goes.

#ifndef QUILLDESK_WINDOW_MAIN_VIEW_CONTROLLER_H_
#define QUILLDESK_WINDOW_MAIN_VIEW_CONTROLLER_H_

#include "foundation/interface_notifications.h"
#include "platform/kit/operation_queue.h"
#include "uikit/vx_menu_delegate.h"
#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/tree_controller.h"
#include "window/sidebar/tree_factory.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace qd {

class LibrarySettingsViewController;

inline const QString kViewModeDefaultsKey = QStringLiteral("ViewMode");

class VXMainViewController : public VXViewController, public VXMenuDelegate {
  Q_OBJECT

 public:
  explicit VXMainViewController(QObject* parent = nullptr);
  ~VXMainViewController() override;

  // Makes every library window's main view one of these, and every library get its tree
  // factory. Main thread, at start.
  static void install();
  // doShowLibrarySettings of the main view controller of a library window; nothing for another
  // window.
  static void showLibrarySettingsOf(QWidget* window);

  const TreeContent& treeContent() const { return treeContent_; }
  VXTreeController* treeController() const { return treeController_; }
  const std::shared_ptr<VXTreeFactory>& treeFactory() const { return treeFactory_; }
  QProgressBar* progressIndicator() const { return progressIndicator_; }
  QAbstractButton* progressStop() const { return progressStop_; }
  QAbstractButton* archivedButton() const { return archivedButton_; }
  VXView* destinationView() const { return destinationView_; }
  bool isActive() const { return timer_ != nullptr; }
  bool cancelled() const { return cancelled_; }
  bool needsBadgeUpdate() const { return needsBadgeUpdate_; }
  // Badge counts finished so far; each one ends with NOTIFICATION_shouldUpdateTreeCell.
  int badgeCountsDone() const { return badgeCountsDone_; }
  // The unconfirmed live documents at the last count (the dock badge).
  int64_t unconfirmedCount() const { return unconfirmedCount_; }

  // The bus the dock badge is sent on; the session bus unless a test gives its own.
  void setDockBadgeBus(QDBusConnection bus) { dockBus_ = bus; }

  void addObservers();
  void removeObservers();
  void startUITimer();
  void stopUITimer();
  void handleUITimer();
  void updateBadges();
  void updateContentForce(bool force);
  // Selects the node of the uid; without uid, the selected one again.
  void refreshDocumentsForUID(const std::optional<QString>& uid);
  // {"max", "value"}: the progress display of the import queue.
  void handleProgress(const Value& progress);

  // The sidebar's context menu for the node at a row (-1 and no node for none); remembered
  // for the menu's commands. The caller owns the menu.
  QMenu* menuForNode(const TreeObjectPtr& node, int row);
  QMenu* menuForView(QWidget* view, QContextMenuEvent* event) override;
  TreeObjectPtr selectedNodeFromContextMenu() const { return contextNode_.lock(); }
  int selectedRowFromContextMenu() const { return contextRow_; }
  // The node at a row of the outline; rows count the nodes in pre-order until the outline
  // view tells its own.
  void setNodeAtPoint(std::function<std::pair<int, TreeObjectPtr>(const QPoint&)> lookup) {
    nodeAtPoint_ = std::move(lookup);
  }

  // Deletes the node's record, asking first when the node has documents.
  void deleteItem(const TreeObjectPtr& node);
  // Whether the command is enabled; sets the check mark of a checkable item.
  bool validateUserInterfaceItem(const QByteArray& action, QAction* item);
  bool canDelete() const { return false; }
  bool isLibrarySettingsActive() const;

 public Q_SLOTS:
  void doAddSender(QObject* sender);
  void doAddCategory(QObject* sender);
  void doAddTag(QObject* sender);
  void doRenameFromMenu(QObject* sender);
  void doDeleteFromContextMenu(QObject* sender);
  void doToggleArchive(QObject* sender);
  void doToggleArchiveVisibility(QObject* sender);
  void doUpdateViewMode(QObject* sender);
  void doJournalView(QObject* sender);
  void doEmptyTrash(QObject* sender);
  // Asks, then marks every document in the trash deleted and saves once.
  void doTrashDeletePermanentlyAll(QObject* sender);
  void doResetRecentList(QObject* sender);
  void doResetRecentList24h(QObject* sender);
  void doStopImport(QObject* sender);
  // An empty document dated today, selected.
  void doNewEntry(QObject* sender);
  // Inverts the Boolean user default named by the sender's "defaultsKey" property.
  void doUpdateView(QObject* sender);
  // Shows a new library settings form in place of the document list, or the list again
  // when the form is shown.
  void doShowLibrarySettings(QObject* sender);

 Q_SIGNALS:
  // A content swap or a badge pass reached the main thread.
  void contentSwapped();
  void badgesUpdated();

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void viewDidAppear();
  void viewWillDisappear();
  void addRecord(const QString& entityName);
  void applyContent(TreeContent content, bool force);
  void updateArchivedButton();
  void finishStop();
  bool saveLibrary();

  std::shared_ptr<VXTreeFactory> treeFactory_;
  QPointer<VXTreeController> treeController_;
  TreeContent treeContent_;
  QPointer<QProgressBar> progressIndicator_;
  QPointer<QAbstractButton> progressStop_;
  QPointer<QAbstractButton> archivedButton_;
  QPointer<VXView> sidebarView_;
  QPointer<VXOutlineView> outlineView_;
  QPointer<VXView> destinationView_;
  std::unique_ptr<QTimer> timer_;
  std::unique_ptr<LibrarySettingsViewController> librarySettings_;
  std::unique_ptr<OperationQueue> renderQueue_;
  std::unique_ptr<OperationQueue> badgeQueue_;
  NotificationObservers observers_;
  std::weak_ptr<TreeObject> contextNode_;
  int contextRow_ = -1;
  std::function<std::pair<int, TreeObjectPtr>(const QPoint&)> nodeAtPoint_;
  bool cancelled_ = false;
  bool needsBadgeUpdate_ = false;
  bool visible_ = false;
  int badgeCountsDone_ = 0;
  int64_t unconfirmedCount_ = 0;
  std::optional<QDBusConnection> dockBus_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted work checks it
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_MAIN_VIEW_CONTROLLER_H_
