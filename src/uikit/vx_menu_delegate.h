// VXMenuDelegate: what a view asks for its context menu (VXView, the tables and the sidebar).
// The document list and sidebar controllers adopt it.

#ifndef QUILLDESK_UIKIT_VX_MENU_DELEGATE_H_
#define QUILLDESK_UIKIT_VX_MENU_DELEGATE_H_

class QContextMenuEvent;
class QMenu;
class QWidget;

namespace qd {

class VXMenuDelegate {
 public:
  virtual ~VXMenuDelegate() = default;
  // The menu to show for a context click on view; nullptr shows none.
  virtual QMenu* menuForView(QWidget* view, QContextMenuEvent* event) = 0;
  // After the menu that menuForView gave has closed.
  virtual void didCloseMenu(QMenu* menu, QContextMenuEvent* event) {}
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_MENU_DELEGATE_H_
