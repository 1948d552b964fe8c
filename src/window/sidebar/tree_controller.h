// VXTreeController: the sidebar's content and selection, by node uid. It takes a new
// top-level list from the main view controller and merges it into the outline's model, so the
// selected node, the expanded groups, the scroll position and an open title editor stay (or
// the uid asked for next is selected, as after creating a record). The user's selection and
// expansion are kept in the user defaults and restored at the first swap. It decides what the
// detail area shows: the placeholder for an empty library, else the document list or its
// table variant. Works without an outline too (the selection is then kept here only). Main
// thread only.

#ifndef QUILLDESK_WINDOW_SIDEBAR_TREE_CONTROLLER_H_
#define QUILLDESK_WINDOW_SIDEBAR_TREE_CONTROLLER_H_

#include "foundation/interface_notifications.h"
#include "uikit/vx_view.h"
#include "window/sidebar/settings_popovers.h"
#include "window/sidebar/tree_object.h"

#include <QObject>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace qd {

class SidebarModel;
class VXLedraLibrary;
class VXOutlineView;
class VXPlaceholderViewController;
class VXView;
class VXViewController;

inline const QString kOutlineSelectionDefaultsKey = QStringLiteral("VXOutlineSelection");
inline const QString kOutlineExpansionDefaultsKey = QStringLiteral("VXOutlineExpansionArray");

class VXTreeController : public QObject {
  Q_OBJECT

 public:
  // The document list classes for the detail area; the document list registers them.
  using DetailFactory = std::function<VXViewController*()>;
  static void registerDocumentListClasses(DetailFactory list, DetailFactory table);

  explicit VXTreeController(QObject* parent = nullptr);
  ~VXTreeController() override;

  void setLibrary(const std::shared_ptr<VXLedraLibrary>& library);
  // Makes the outline show this controller's model; its selection and expansion then count
  // as the user's.
  void setTreeView(VXOutlineView* view);
  VXOutlineView* treeView() const { return treeView_; }
  SidebarModel* model() const { return model_; }
  void setDestinationView(VXView* view) { destinationView_ = view; }

  const TreeContent& content() const { return content_; }
  void setContent(TreeContent content);

  TreeObjectPtr selectedNode() const;
  std::optional<QString> selectedUid() const { return selectedUid_; }
  // Selects the node of the uid when the content has one; false otherwise.
  bool selectNodeByUID(const QString& uid);
  // "top" counts as none. The detail area is refreshed even for an equal node, but not
  // during a swap.
  void setSelectedNode(const TreeObjectPtr& node);

  void setNextUIDToBeSelected(const std::optional<QString>& uid) { nextUIDToBeSelected_ = uid; }
  std::optional<QString> nextUIDToBeSelected() const { return nextUIDToBeSelected_; }
  void setNextActivateEditing(bool on) { nextActivateEditing_ = on; }
  bool nextActivateEditing() const { return nextActivateEditing_; }
  const QSet<QString>& expandedItemsUID() const { return expandedItemsUID_; }
  // Selects the outline's visible row and opens its title for editing.
  void becomeFirstResponderAtRow(int row);

  // Opens the edit popover of a record row at the action button's rect (viewport
  // coordinates); nullptr for a node without one.
  VXPopover* doAction(const QModelIndex& index, const QRect& rect);
  VXPopover* shownPopover() const { return popover_; }

  VXViewController* destinationViewController() const { return destination_; }
  void setDestinationViewController(VXViewController* controller);
  VXPlaceholderViewController* placeholderViewController() const { return placeholder_.get(); }
  // The detail area shows the placeholder for an empty library, else the list for the node.
  void doShowViewController();
  // Refreshes only when the detail area shows the wrong kind for the document count.
  void doUpdatePlaceholder();

 Q_SIGNALS:
  void contentChanged();
  void selectionChanged(const QString& uid);
  void editingRequested(int row);
  void detailChanged();

 private:
  enum class DetailKind { None, Placeholder, List, Table };

  void storeSelection();
  void storeExpansion();
  void userSelectionChanged();
  void setExpanded(const QModelIndex& index, bool expanded);
  void activateEditing(const QString& uid);
  void install(VXViewController* controller, DetailKind kind);
  int64_t documentCount() const;
  VXViewController* installedViewController() const;

  TreeContent content_;
  std::optional<QString> selectedUid_;
  std::optional<QString> nextUIDToBeSelected_;
  bool nextActivateEditing_ = false;
  QSet<QString> expandedItemsUID_;
  bool swapping_ = false;  // selections and expansions of a swap are no user choices
  SidebarModel* model_ = nullptr;
  QPointer<VXOutlineView> treeView_;
  QPointer<VXView> destinationView_;
  std::weak_ptr<VXLedraLibrary> library_;
  std::unique_ptr<VXPlaceholderViewController> placeholder_;
  std::unique_ptr<VXViewController> list_;
  QPointer<VXViewController> destination_;
  QPointer<VXPopover> popover_;
  NotificationObservers observers_;
  DetailKind shownKind_ = DetailKind::None;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_TREE_CONTROLLER_H_
