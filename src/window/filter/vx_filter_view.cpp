/*
 * Lays the row out in one pass with a running left edge; only buttons and line edits are resized.
 */
#include "window/filter/vx_filter_view.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cmath>

namespace qd {

void VXFilterView::updateLayout() {
  double left = 0;
  for (QWidget* view : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (view->isHidden()) continue;
    if (qobject_cast<QAbstractButton*>(view) || qobject_cast<QLineEdit*>(view))
      view->resize(view->sizeHint().width(), view->height());
    view->move(static_cast<int>(left), view->y());
    // Children 80 and 50 wide put the following ones at 86 and 142.
    left += std::round(view->width() + static_cast<double>(kSpacing));
  }
}

}  // namespace qd
