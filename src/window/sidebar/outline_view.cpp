/*
 * Configures the sidebar's tree view and replaces its selection, context menu and hover handling.
 * Mouse moves and leaving the view both end in setHovered, which repaints the rows concerned and
 * emits the change. Menus come from a delegate that the view does not own, so its lifetime is
 * checked at every context click.
 */
#include "window/sidebar/outline_view.h"

#include "uikit/vx_menu_delegate.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace qd {

VXOutlineView::VXOutlineView(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("outlineView"));
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformRowHeights(true);
  // Without tracking, Qt delivers move events only while a button is held, and the hover would not
  // follow the pointer.
  setMouseTracking(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setDragDropOverwriteMode(true);  // a drop always lands on the row under the pointer
  setDropIndicatorShown(true);
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(0, 8, 0, 8);
}

void VXOutlineView::setMenuDelegate(VXMenuDelegate* delegate) {
  menuDelegate_ = delegate;
  // The delegate need not be a QObject. The cast finds out, since only a QObject can be watched by
  // a QPointer.
  menuDelegateObject_ = dynamic_cast<QObject*>(delegate);
  delegateIsObject_ = menuDelegateObject_ != nullptr;
}

bool VXOutlineView::isEditingIndex(const QModelIndex& index) const {
  return state() == QAbstractItemView::EditingState && currentIndex() == index;
}

QItemSelectionModel::SelectionFlags VXOutlineView::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                event->type() == QEvent::KeyPress)) {
    // A group row refuses the selection and keeps the one there is.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable)) return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  }
  // Other event types, and calls without an event, keep Qt's own rule.
  return QTreeView::selectionCommand(index, event);
}

void VXOutlineView::contextMenuEvent(QContextMenuEvent* event) {
  // When a watched delegate is destroyed, the QPointer turns null but the raw pointer keeps its
  // old address. The flag tells this case from a delegate that never was a QObject.
  VXMenuDelegate* delegate = (delegateIsObject_ && !menuDelegateObject_) ? nullptr : menuDelegate_;
  if (!delegate) return;
  QMenu* menu = delegate->menuForView(this, event);
  if (!menu) return;
  // Blocks until the menu closes. The delegate is told while the menu still exists, so the delete
  // has to come last.
  menu->exec(event->globalPos());
  delegate->didCloseMenu(menu, event);
  delete menu;
}

void VXOutlineView::mouseMoveEvent(QMouseEvent* event) {
  // Over empty space indexAt gives an invalid index, which clears the hover.
  setHovered(indexAt(event->position().toPoint()));
  QTreeView::mouseMoveEvent(event);
}

void VXOutlineView::leaveEvent(QEvent* event) {
  setHovered({});
  QTreeView::leaveEvent(event);
}

void VXOutlineView::setHovered(const QModelIndex& index) {
  if (QModelIndex(hovered_) == index) return;
  const QModelIndex old = hovered_;
  // Stored before the signal goes out, so a slot that asks hoveredIndex gets the new row.
  hovered_ = index;
  if (old.isValid()) viewport()->update(visualRect(old));
  if (index.isValid()) viewport()->update(visualRect(index));
  Q_EMIT hoveredIndexChanged(index);
}

}  // namespace qd
