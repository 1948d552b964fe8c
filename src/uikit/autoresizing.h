// Autoresizing masks: how a child widget follows when its parent changes size.
//
// The application's layouts are written with the autoresizing rules of its design: per axis,
// the margin before, the size and the margin after are each fixed or flexible, and a change of
// the parent's size is shared among the flexible parts in proportion to their current extent.
// The bits keep their usual values; "top" and "bottom" are the visual edges.
//
// The mask is stored on the child; VXView applies it to its children when it is resized.
// Main thread only.

#ifndef QUILLDESK_UIKIT_AUTORESIZING_H_
#define QUILLDESK_UIKIT_AUTORESIZING_H_

#include <QSize>

class QWidget;

namespace qd {

enum AutoresizingMask : int {
  kNotSizable = 0,
  kMinXMargin = 1,  // left margin flexible
  kWidthSizable = 2,
  kMaxXMargin = 4,  // right margin flexible
  kMinYMargin = 8,  // bottom margin flexible
  kHeightSizable = 16,
  kMaxYMargin = 32,  // top margin flexible
};

int autoresizingMask(const QWidget* widget);
void setAutoresizingMask(QWidget* widget, int mask);

// Moves and resizes every child of parent by its mask, for a parent that was oldSize before.
void autoresizeChildren(QWidget* parent, const QSize& oldSize);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_AUTORESIZING_H_
