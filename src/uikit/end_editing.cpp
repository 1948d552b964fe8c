#include "uikit/end_editing.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QWidget>

namespace qd {

namespace {

// The widget on whose behalf the focus widget edits: the item view for a cell editor (which
// lives in the view's viewport and goes away once it commits), else the focus widget itself.
QWidget* editedWidget(QWidget* focus) {
  for (QWidget* at = focus->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
    auto* view = qobject_cast<QAbstractItemView*>(at);
    if (view && view->viewport()->isAncestorOf(focus)) return view;
  }
  return focus;
}

void clearFocusOf(QWidget* window) {
  if (QWidget* focus = window->focusWidget()) focus->clearFocus();
}

}  // namespace

void forceEndEditing(QWidget* window) {
  QWidget* focus = window->focusWidget();
  if (!focus) return;
  QPointer<QWidget> edited = editedWidget(focus);
  clearFocusOf(window);
  if (edited) edited->setFocus(Qt::OtherFocusReason);
  clearFocusOf(window);
}

}  // namespace qd
