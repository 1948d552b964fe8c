// The push buttons of the forms.
//
//   VXButton               takes part in the keyboard focus chain, whatever the style says
//   VXMenuBaseButton       pops its menu up below itself on mouse down, as long as it is enabled
//                          and has a menu; otherwise a plain button
//   VXMenuButton           switches the camera-import offer of its window off before
//   VXMenuContinuityButton switches the offer on while its menu is open
//   VXConfirmTintButton    its text in the accent colour, for the confirming button of a sheet
//
// The camera-import offer is the window's "allowContinuity" property; windows without one are
// left alone. Main thread only.

#ifndef QUILLDESK_UIKIT_VX_BUTTONS_H_
#define QUILLDESK_UIKIT_VX_BUTTONS_H_

#include <QPointer>
#include <QPushButton>

class QMenu;

namespace qd {

class VXButton : public QPushButton {
  Q_OBJECT

 public:
  explicit VXButton(QWidget* parent = nullptr);
};

class VXMenuBaseButton : public QPushButton {
  Q_OBJECT

 public:
  // The menu lies 6 pixels below the button's lower edge, at its left edge.
  static constexpr int kMenuGap = 6;

  explicit VXMenuBaseButton(QWidget* parent = nullptr);

  // The menu that pops up; kept apart from QPushButton's own menu, which draws an arrow and
  // opens on release. Not owned.
  QMenu* popUpMenu() const { return popUpMenu_; }
  void setPopUpMenu(QMenu* menu) { popUpMenu_ = menu; }
  // Where the menu's top-left corner goes, in global coordinates.
  QPoint popUpPosition() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Around the open menu.
  virtual void willPopUpMenu() {}
  virtual void didPopUpMenu() {}

  void setWindowAllowsContinuity(bool allow);

 private:
  bool showsMenu() const { return isEnabled() && popUpMenu_; }

  QPointer<QMenu> popUpMenu_;
};

class VXMenuButton : public VXMenuBaseButton {
  Q_OBJECT

 public:
  using VXMenuBaseButton::VXMenuBaseButton;

 protected:
  void willPopUpMenu() override { setWindowAllowsContinuity(false); }
};

class VXMenuContinuityButton : public VXMenuBaseButton {
  Q_OBJECT

 public:
  using VXMenuBaseButton::VXMenuBaseButton;

 protected:
  void willPopUpMenu() override { setWindowAllowsContinuity(true); }
  void didPopUpMenu() override { setWindowAllowsContinuity(false); }
};

class VXConfirmTintButton : public QPushButton {
  Q_OBJECT

 public:
  explicit VXConfirmTintButton(QWidget* parent = nullptr);
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_VX_BUTTONS_H_
