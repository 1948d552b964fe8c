// VXDocumentListViewController: the documents of the selected sidebar node (its represented
// object, a TreeObjectPtr) in a table of document cells, the filter bar above it and the
// detail area beside it (switched by its array controller). It builds the list predicate from
// the node, the search text and the filter bar, keeps the sort order in the user defaults,
// follows the notifications that refresh the list, select a document or show a fresh import,
// remembers the documents a context menu was opened on, and carries the commands on the
// listed documents (vx_document_list_commands.cpp). The tree controller makes it, or the table
// variant (VXDocumentTableViewController) when the user default ViewMode is 1.
// Main thread only.

#ifndef QUILLDESK_WINDOW_LIST_VX_DOCUMENT_LIST_VIEW_CONTROLLER_H_
#define QUILLDESK_WINDOW_LIST_VX_DOCUMENT_LIST_VIEW_CONTROLLER_H_

#include "foundation/interface_notifications.h"
#include "uikit/vx_menu_delegate.h"
#include "uikit/vx_table_view.h"
#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"
#include "window/list/list_sorting.h"
#include "window/list/vx_document_list_array_controller.h"
#include "window/sidebar/tree_object.h"

#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace qd {

class VXLedraWindowController;

class VXDocumentListViewController : public VXViewController, public VXMenuDelegate {
  Q_OBJECT

 public:
  // The search text's predicate (nothing when the text makes none); the search syntax sets it.
  using SearchPredicateMaker = std::function<std::optional<Predicate>(const QString& text)>;
  static void setSearchPredicateMaker(SearchPredicateMaker maker);
  // The filter bar above the list: how it is made, how its predicate is read and how its
  // filters are cleared; the filter bar sets them. Without one the list has no filter bar.
  struct FilterBar {
    std::function<std::unique_ptr<VXViewController>()> make;
    std::function<std::optional<Predicate>(VXViewController& bar)> predicate;
    std::function<void(VXViewController& bar)> clear;
    // Hands the bar the node shown (nothing: its represented object is set).
    std::function<void(VXViewController& bar, const TreeObjectPtr& node)> show;
  };
  static void registerFilterBar(FilterBar bar);
  // Makes the list and table classes the tree controller shows, with the search syntax, the
  // filter bar and the dashboard. Main thread, at start.
  static void install();

  explicit VXDocumentListViewController(QObject* parent = nullptr);
  ~VXDocumentListViewController() override;

  // A TreeObjectPtr, or nothing.
  void setRepresentedObject(const QVariant& object) override;
  TreeObjectPtr treeObject() const;
  ObjectContext* moc() const;
  // The list predicate, built anew on every read.
  Predicate predicate() const;
  // The node's part AND "(deleted_ <> TRUE)": what the list falls back to.
  Predicate fallbackPredicate() const;

  VXDocumentListArrayController* arrayController() const { return arrayController_; }
  VXTableView* tableView() const { return tableView_; }
  VXView* detailView() const { return detailView_; }
  VXView* filterBarView() const { return filterBarView_; }
  VXViewController* filterViewController() const { return filterBar_.get(); }
  // Whether the stored sort order applies on load and on each node change.
  virtual bool isLeftSide() const { return true; }

  const QString& sortByField() const { return sort_.field; }
  bool sortAscending() const { return sort_.ascending; }
  void setSortByField(const QString& field);
  void setSortAscending(bool ascending);
  std::vector<SortDescriptor> sortDescriptors() const { return listSortDescriptors(sort_); }
  // Checks and enables a sort menu item; false (disabled) for every other action.
  bool validateSortingMenuItem(const QByteArray& action, QAction* item) const;

  // The context documents when a context menu is open, else the selection.
  DocumentList selectedDocs() const;
  bool hasContextDocuments() const { return contextDocuments_.has_value(); }
  QSet<QUrl> currentDocumentPaths() const;
  // The list whose view appeared last and still exists, whatever window it is in; the support
  // form attaches the files of its selection.
  static VXDocumentListViewController* lastShownList();
  // The stored files of the last shown list's selected documents, as sorted paths.
  static QStringList lastShownListDocumentPaths();

  // The table's menu, the context documents taken from the row under the event.
  QMenu* menuForView(QWidget* view, QContextMenuEvent* event) override;
  void didCloseMenu(QMenu* menu, QContextMenuEvent* event) override;
  // What the Edit menu's commands enable; sets visibility and check marks of the item.
  bool validateUserInterfaceItem(const QByteArray& action, QAction* item);
  // The library window's search text; empty outside a window.
  QString searchString() const;

  void addObservers();
  void removeObservers();
  void handleSelectDocWithUID(const Value& uid);
  void handleDidImportItem(const Notification& notification);
  void handleDoubleClick(const QModelIndex& index);

 public Q_SLOTS:
  void doSortByDate(QObject* sender);
  void doSortByPaymentDate(QObject* sender);
  void doSortByGross(QObject* sender);
  void doSortByCurrency(QObject* sender);
  void doSortByProvider(QObject* sender);
  void doSortByCategory(QObject* sender);
  void doSortByUpdated(QObject* sender);
  void doSortAscending(QObject* sender);
  void doSortDescending(QObject* sender);
  void doMoveUp(QObject* sender);
  void doMoveDown(QObject* sender);

  // Commands (vx_document_list_commands.cpp).
  void doConfirm(QObject* sender);
  void doConfirmAndPaid(QObject* sender);
  void doUnconfirm(QObject* sender);
  void doMenuPaid(QObject* sender);
  void doMenuPaidToday(QObject* sender);
  void doMenuCredit(QObject* sender);
  void doMenuDebit(QObject* sender);
  void doMenuDocument(QObject* sender);
  void doFlag(QObject* sender);
  void doTrash(QObject* sender);
  void doTrashRestore(QObject* sender);
  void doTrashDeletePermanently(QObject* sender);
  void doNewEntry(QObject* sender);
  void doDuplicateEntry(QObject* sender);
  void doShowDashboard(QObject* sender);
  void copy(QObject* sender);
  void doMenuOpenFiles(QObject* sender);
  void doMenuOpenOriginalFiles(QObject* sender);
  void doMenuOpenOriginalSourceFiles(QObject* sender);
  void doMenuShowOriginalSourceFiles(QObject* sender);
  void doMenuOpenOriginalSourceURL(QObject* sender);
  void doShare(QObject* sender);
  void doPerformSharedItem(QObject* sender);
  void doPrintDocuments(QObject* sender);
  void doPrint(QObject* sender);
  void doPrintDocumentsDuplex(QObject* sender);
  void doPrintDuplex(QObject* sender);
  void doPrintFormatted(QObject* sender);
  void doPrintFormattedDuplex(QObject* sender);
  void doExport(QObject* sender);
  void doReport(QObject* sender);

 public:
  // Confirms the documents; with `paid` also marks them paid; then moves to the next
  // unconfirmed document unless a context menu asked.
  void confirmAndPaid(bool paid);
  // Hook called once per confirmed document.
  virtual void trackConfirmation(const DocumentPtr& document) { Q_UNUSED(document); }
  // The menu the share button pops up; owned by the caller. Nothing without documents.
  QMenu* shareMenu();
  // Prints the current documents; `finished` (tests) runs when the print operation has run.
  void printFormatted(bool formatted, bool duplex);
  // The trash question's answer, asked as a sheet; tests answer it.
  using Confirmation = std::function<void(QWidget* window, std::function<void(bool ok)> answer)>;
  static void setTrashConfirmation(Confirmation confirmation);

 Q_SIGNALS:
  void nodeShown();

 protected:
  QWidget* loadView() override;
  void viewDidLoad() override;
  // The table's set-up: which columns show and how rows are drawn.
  virtual void configureTable(VXTableView* table);

 private:
  void showNode(const TreeObjectPtr& node);
  void predicateChanged();
  void applySort();
  void viewDidAppear();
  void viewWillDisappear();
  VXLedraWindowController* windowController() const;
  QWidget* listWindow() const { return tableView_ ? tableView_->window() : nullptr; }
  // The selection, else every listed document, after fetching the list again.
  DocumentList freshCurrentDocuments();
  void selectOnly(const DocumentPtr& document, bool scroll);
  bool saveLibrary();
  void clearSearchAndFilters();

  QPointer<VXDocumentListArrayController> arrayController_;
  QPointer<VXTableView> tableView_;
  QPointer<VXView> detailView_;
  QPointer<VXView> filterBarView_;
  std::unique_ptr<VXViewController> filterBar_;
  ListSort sort_;
  std::optional<DocumentList> contextDocuments_;
  NotificationObservers observers_;
  // A select request for a document the list does not show: the uid and what was tried.
  enum class SelectRetry { None, ShowedAll, ClearedSearch };
  std::optional<QString> retryUid_;
  SelectRetry retry_ = SelectRetry::None;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // queued work checks it
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_VX_DOCUMENT_LIST_VIEW_CONTROLLER_H_
