/*
 * Draws a clickable tinted frame for one found value and reports entry, exit and clicks to its
 * delegate, if there is one. A flag remembers an entry still without its exit, so that leaving, or
 * destruction under the pointer, settles it once. The active state and the delegate's pointer
 * state choose the fill at each paint.
 */
#include "inspector/pdfview/vx_pdf_button.h"

#include "inspector/pdfview/pdf_overlay_hover.h"

#include <QPainter>
#include <QPainterPath>

namespace qd {

QColor ledraAmountColor() { return QColor::fromRgbF(1.0, 0.5, 0.0, 1.0); }
QColor ledraTaxColor() { return QColor::fromRgbF(0.5, 0.0, 0.5, 1.0); }
QColor ledraDateColor() { return QColor::fromRgbF(0.0, 1.0, 0.0, 1.0); }
QColor ledraIbanColor() { return QColor::fromRgbF(1.0, 0.0, 1.0, 1.0); }
QColor ledraIdentColor() { return QColor::fromRgbF(1.0, 1.0, 0.0, 1.0); }
QColor ledraCreditColor() { return QColor::fromRgbF(0.4223, 0.8185, 0.0, 1.0); }
QColor ledraDebitColor() { return QColor::fromRgbF(0.7743, 0.0, 0.0529, 1.0); }

namespace {

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

}  // namespace

VXPDFButton::VXPDFButton(std::shared_ptr<VXFoundElement> element, const QColor& colour, bool active, QWidget* parent)
    : QAbstractButton(parent), element_(std::move(element)), colour_(colour), active_(active) {
  setCursor(Qt::PointingHandCursor);
  // A click must not take the keyboard focus from the inspector field being edited, since that
  // field decides the tax mode.
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (delegate) delegate->didClick(element_);
  });
}

VXPDFButton::~VXPDFButton() {
  // A button removed under the pointer has been left, or the hover counter would stay up.
  if (entered_ && delegate) delegate->didMouseExit(element_);
}

QColor VXPDFButton::backgroundColour() const {
  if (active_) return withAlpha(colour_, 0.25);
  // An inactive button is tinted faintly while the pointer is inside the viewer and otherwise
  // invisible, though it still takes clicks.
  if (delegate && delegate->isPointerInsideOfPDFView()) return withAlpha(colour_, 0.1);
  return Qt::transparent;
}

QColor VXPDFButton::borderColour() const { return active_ ? withAlpha(colour_, 0.75) : QColor(Qt::transparent); }

void VXPDFButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset keeps the 1 pixel border inside the widget: at a width of 20 the frame runs from 0.5
  // to 19.5.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(frame, 3.0, 3.0);
  painter.fillPath(path, backgroundColour());
  if (active_) {
    painter.setPen(QPen(borderColour(), 1.0));
    painter.drawPath(path);
  }
}

void VXPDFButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  entered_ = true;
  if (delegate) delegate->didMouseEnter(element_);
}

void VXPDFButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  // An exit without an entry would push the delegate's counter too low.
  if (!entered_) return;
  entered_ = false;
  if (delegate) delegate->didMouseExit(element_);
}

}  // namespace qd
