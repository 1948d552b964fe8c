/*
 * Implements the form buttons; the menu button handles the mouse itself while it has a menu to
 * show and leaves the rest to QPushButton.
 */
#include "uikit/vx_buttons.h"

#include <QMenu>
#include <QMouseEvent>

namespace qd {

VXButton::VXButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::StrongFocus); }

VXMenuBaseButton::VXMenuBaseButton(QWidget* parent) : QPushButton(parent) {}

QPoint VXMenuBaseButton::popUpPosition() const { return mapToGlobal(QPoint(0, height() + kMenuGap)); }

// The base handler is skipped while a menu shows, so setDown draws the pressed look by hand.
void VXMenuBaseButton::mousePressEvent(QMouseEvent* event) {
  if (!showsMenu()) return QPushButton::mousePressEvent(event);
  setDown(true);
  willPopUpMenu();
  // exec runs a nested event loop in which the button may be destroyed; members are touched
  // afterwards only if it still exists.
  QPointer<VXMenuBaseButton> self = this;
  popUpMenu_->exec(popUpPosition());  // returns when the menu has closed
  if (!self) return;
  didPopUpMenu();
  setDown(false);
}

void VXMenuBaseButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!showsMenu()) return QPushButton::mouseReleaseEvent(event);
  setDown(false);
}

void VXMenuBaseButton::setWindowAllowsContinuity(bool allow) {
  QWidget* windowWidget = window();
  // Checked first because setProperty would add an undeclared name as a dynamic property.
  if (windowWidget->metaObject()->indexOfProperty("allowContinuity") >= 0)
    windowWidget->setProperty("allowContinuity", allow);
}

VXConfirmTintButton::VXConfirmTintButton(QWidget* parent) : QPushButton(parent) {
  QPalette tinted = palette();
  tinted.setColor(QPalette::ButtonText, tinted.color(QPalette::Highlight));
  setPalette(tinted);
}

}  // namespace qd
