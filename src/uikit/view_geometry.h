// Frame accessors, stacking and tree searches for widgets, used by layout code everywhere.
//
// Widget geometry is in whole pixels with y growing downwards. Setters round as the layout
// code expects: positions to the nearest whole number (halves away from zero), widths and
// heights up. Positions given as points or centres are rounded to the nearest as well, since a
// widget cannot sit between pixels. Main thread only.

#ifndef QUILLDESK_UIKIT_VIEW_GEOMETRY_H_
#define QUILLDESK_UIKIT_VIEW_GEOMETRY_H_

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace qd::view {

double left(const QWidget* view);
void setLeft(QWidget* view, double x);
double y(const QWidget* view);
void setY(QWidget* view, double y);
double right(const QWidget* view);  // left plus width
void setRight(QWidget* view, double right);
double width(const QWidget* view);
void setWidth(QWidget* view, double width);
double height(const QWidget* view);
void setHeight(QWidget* view, double height);
QSizeF size(const QWidget* view);
void setSize(QWidget* view, const QSizeF& size);
QPointF origin(const QWidget* view);
void setOrigin(QWidget* view, const QPointF& origin);
QPointF center(const QWidget* view);
void setCenter(QWidget* view, const QPointF& center);
double centerX(const QWidget* view);
void setCenterX(QWidget* view, double x);
double centerY(const QWidget* view);
void setCenterY(QWidget* view, double y);

// Autoresizing mask: flexible width and height for true, nothing for false.
QWidget* setStretch(QWidget* view, bool stretch);
// Gives the view its preferred size; the right edge stays unless the right margin is flexible,
// the top edge stays unless the top margin is flexible (then the bottom edge stays).
void sizeToFitRespectingAutoresizingMask(QWidget* view);

// Stacks the visible children from the top down, gap apart, with `bottom` above the first and
// `top` below the last (the names come from bottom-up coordinates), and sets the view's height
// to fit. Returns the new height; all children hidden gives height 0 when the margins are 0.
double packVertically(QWidget* view, double gap = 0, double top = 0, double bottom = 0);
// Lines the visible children up from `left`, gap apart, and sets the view's width to end at the
// last one (not below 0). Returns the end position, the gap after the last child included.
double packHorizontally(QWidget* view, double gap = 0, double left = 0);

// Scales the size down, keeping its proportions, until it fits into size; never grows.
void setSizeWithAspectFit(QWidget* view, const QSizeF& size);
// Scales the size to the given height when taller, then to the given width when at least as wide.
void fitInSize(QWidget* view, const QSizeF& size);

// The view itself or its first descendant of class T, depth first in child order.
template <typename T>
T* descendantOrSelfWithClass(QWidget* view) {
  if (auto* match = qobject_cast<T*>(view)) return match;
  for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (T* match = descendantOrSelfWithClass<T>(child)) return match;
  }
  return nullptr;
}

// The view itself or its nearest ancestor of class T.
template <typename T>
T* ancestorOrSelfWithClass(QWidget* view) {
  for (QWidget* at = view; at; at = at->parentWidget()) {
    if (auto* match = qobject_cast<T*>(at)) return match;
  }
  return nullptr;
}

// As descendantOrSelfWithClass, by the class name ("QLabel", "qd::VXView").
QWidget* findSubViewByClassName(QWidget* view, const QString& className);

// Removes every child widget, the last first. Children are deleted, except the views of view
// controllers, which their controllers own: those are only taken out.
void removeAllSubviews(QWidget* view);

// Whether the view itself has the focus of its window (a child working for it does not count).
bool isFirstResponder(const QWidget* view);

// Appends one line per widget of the tree: "**" (hidden or alpha 0) or "--" indent times, then
// "[indent] ClassName {{x, y}, {w, h}}".
void dumpView(const QWidget* view, int indent, QString& into);
// "prefix ClassName" lines, each level of children one tab further in.
QString showSubviews(const QWidget* view, const QString& prefix = {});

}  // namespace qd::view

#endif  // QUILLDESK_UIKIT_VIEW_GEOMETRY_H_
