/*
 * Reads and writes widget frames as doubles over Qt's whole-pixel rectangles. The frame setters
 * all end in setFrame, and the packers place and size widgets through them. Children are visited
 * in Qt's own child order, which raising or lowering a child changes, and with it the packed
 * order.
 */
#include "uikit/view_geometry.h"

#include <cmath>

#include "uikit/autoresizing.h"
#include "uikit/view_alpha.h"
#include "uikit/vx_view_controller.h"

namespace qd::view {

namespace {

int nearest(double value) { return int(std::round(value)); }
int roundedUp(double value) { return int(std::ceil(value)); }

void setFrame(QWidget* view, const QRect& frame) { view->setGeometry(frame); }

QRect frameWith(const QWidget* view, int x, int y) { return QRect(QPoint(x, y), view->geometry().size()); }

QString frameText(const QRect& frame) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}")
      .arg(frame.x())
      .arg(frame.y())
      .arg(frame.width())
      .arg(frame.height());
}

}  // namespace

double left(const QWidget* view) { return view->geometry().x(); }
void setLeft(QWidget* view, double x) { setFrame(view, frameWith(view, nearest(x), view->geometry().y())); }
double y(const QWidget* view) { return view->geometry().y(); }
void setY(QWidget* view, double y) { setFrame(view, frameWith(view, view->geometry().x(), nearest(y))); }
// Not QRect::right(), which is one less: x 10 and width 100 give 110 here and 109 there.
double right(const QWidget* view) { return left(view) + width(view); }
void setRight(QWidget* view, double right) { setLeft(view, right - width(view)); }
double width(const QWidget* view) { return view->geometry().width(); }
void setWidth(QWidget* view, double width) {
  QRect frame = view->geometry();
  frame.setWidth(roundedUp(width));
  setFrame(view, frame);
}
double height(const QWidget* view) { return view->geometry().height(); }
void setHeight(QWidget* view, double height) {
  QRect frame = view->geometry();
  frame.setHeight(roundedUp(height));
  setFrame(view, frame);
}
QSizeF size(const QWidget* view) { return view->geometry().size(); }
void setSize(QWidget* view, const QSizeF& size) {
  setFrame(view, QRect(view->geometry().topLeft(), QSize(roundedUp(size.width()), roundedUp(size.height()))));
}
QPointF origin(const QWidget* view) { return view->geometry().topLeft(); }
void setOrigin(QWidget* view, const QPointF& origin) {
  setFrame(view, frameWith(view, nearest(origin.x()), nearest(origin.y())));
}
QPointF center(const QWidget* view) {
  const QRect frame = view->geometry();
  return {frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0};
}
void setCenter(QWidget* view, const QPointF& center) {
  setOrigin(view, {center.x() - width(view) / 2, center.y() - height(view) / 2});
}
double centerX(const QWidget* view) { return center(view).x(); }
void setCenterX(QWidget* view, double x) { setCenter(view, {std::round(x), centerY(view)}); }
double centerY(const QWidget* view) { return center(view).y(); }
void setCenterY(QWidget* view, double y) { setCenter(view, {centerX(view), std::round(y)}); }

QWidget* setStretch(QWidget* view, bool stretch) {
  setAutoresizingMask(view, stretch ? kWidthSizable | kHeightSizable : kNotSizable);
  return view;
}

// adjustSize keeps the top-left corner, so an edge that must stay is restored from the old size.
// Without a flexible right margin, x 10 and width 100 shrinking to 80 give x 10 - (80 - 100) = 30,
// and the right edge stays at 110.
void sizeToFitRespectingAutoresizingMask(QWidget* view) {
  const QRect before = view->geometry();
  view->adjustSize();
  const QRect after = view->geometry();
  const int mask = autoresizingMask(view);
  const int x = (mask & kMaxXMargin) ? after.x() : after.x() - (after.width() - before.width());
  const int y = (mask & kMaxYMargin) ? after.y() - (after.height() - before.height()) : after.y();
  setFrame(view, QRect(QPoint(x, y), after.size()));
}

// Each visible child adds its height plus the gap, and the gap after the last one is taken off
// again. Heights 20 and 30 with gap 5, top 2 and bottom 3 sum to 60, so the view becomes 3 + 60 -
// 5 + 2 = 60 high, with the children at 3 and 28.
double packVertically(QWidget* view, double gap, double top, double bottom) {
  const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  double sum = 0;
  for (const QWidget* child : children) {
    // isHidden rather than isVisible, so that children count even before their window is shown.
    if (!child->isHidden()) sum += std::round(height(child) + gap);
  }
  setHeight(view, std::round(bottom + sum - gap + top));
  // In top-down coordinates the top edge of each child simply sits at the running offset.
  double offset = bottom;
  for (QWidget* child : children) {
    if (child->isHidden()) continue;
    setY(child, offset);
    offset += std::round(height(child) + gap);
  }
  return height(view);
}

// With left 10, gap 5 and widths 40 and 20 the children go to 10 and 55; the view becomes 75 wide
// and 80 is returned.
double packHorizontally(QWidget* view, double gap, double left) {
  double position = left;
  for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isHidden()) continue;
    setLeft(child, position);
    position += std::round(width(child) + gap);
  }
  setWidth(view, std::round(std::max(0.0, position - gap)));
  return position;
}

void setSizeWithAspectFit(QWidget* view, const QSizeF& size) {
  const QSizeF current = view::size(view);
  if (current.width() <= size.width() && current.height() <= size.height()) return;
  // The smaller ratio satisfies both sides: 200x100 into 100x80 takes 0.5, not 0.8, and gives
  // 100x50.
  const double ratio = std::min(size.width() / current.width(), size.height() / current.height());
  setSize(view, current * ratio);
}

// The width step works on the result of the height step: 200x100 into 50x50 becomes 100x50, then
// 50x25. The zero checks keep an empty side from being divided by.
void fitInSize(QWidget* view, const QSizeF& size) {
  QSizeF fitted = view::size(view);
  if (fitted.height() != 0 && fitted.height() > size.height()) fitted *= size.height() / fitted.height();
  if (fitted.width() != 0 && fitted.width() >= size.width()) fitted *= size.width() / fitted.width();
  setFrame(view, QRect(view->geometry().topLeft(), QSize(nearest(fitted.width()), nearest(fitted.height()))));
}

// Compares the object's exact class name, so unlike the qobject_cast searches it does not match
// subclasses.
QWidget* findSubViewByClassName(QWidget* view, const QString& className) {
  if (QLatin1String(view->metaObject()->className()) == className) return view;
  for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (QWidget* match = findSubViewByClassName(child, className)) return match;
  }
  return nullptr;
}

// Deletion is immediate, so this must not run from a handler of one of the children, and pointers
// to deleted ones dangle afterwards.
void removeAllSubviews(QWidget* view) {
  QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  while (!children.isEmpty()) {
    QWidget* child = children.takeLast();
    if (VXViewController::controllerOfView(child)) {
      child->hide();
      child->setParent(nullptr);
    } else {
      delete child;
    }
  }
}

// A window remembers its focus widget while inactive, so this can be true where hasFocus() is
// false.
bool isFirstResponder(const QWidget* view) { return view->window()->focusWidget() == view; }

// The mark is repeated indent times, so a root at indent 0 has none, while a hidden child at
// indent 1 starts with "**[ 1] ". A child hidden only through its parent keeps "--".
void dumpView(const QWidget* view, int indent, QString& into) {
  const bool invisible = view->isHidden() || alphaValue(view) <= 0;
  into += QString(invisible ? QStringLiteral("**") : QStringLiteral("--")).repeated(indent);
  into += QString::asprintf("[%2d] ", indent) + QLatin1String(view->metaObject()->className()) +
          QLatin1Char(' ') + frameText(view->geometry()) + QLatin1Char('\n');
  for (const QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    dumpView(child, indent + 1, into);
}

QString showSubviews(const QWidget* view, const QString& prefix) {
  QString text = prefix + QLatin1String(view->metaObject()->className()) + QLatin1Char('\n');
  for (const QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    text += showSubviews(child, prefix + QLatin1Char('\t'));
  }
  return text;
}

}  // namespace qd::view
