// VXOutlineView: the sidebar outline. One selected row at most: Ctrl- and Shift-clicks select
// the clicked row as a plain click does (the modifiers only tell the document list to keep
// its search text). Only drops of the own item type are taken, always onto the row under the
// pointer. Every context click asks the menu delegate for the menu of the row under it. The
// row under the pointer is tracked for the cells' hover look.

#ifndef QUILLDESK_WINDOW_SIDEBAR_OUTLINE_VIEW_H_
#define QUILLDESK_WINDOW_SIDEBAR_OUTLINE_VIEW_H_

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

namespace qd {

class VXMenuDelegate;

class VXOutlineView : public QTreeView {
  Q_OBJECT

 public:
  explicit VXOutlineView(QWidget* parent = nullptr);

  // Not owned; held weakly when it is a QObject.
  void setMenuDelegate(VXMenuDelegate* delegate);
  QModelIndex hoveredIndex() const { return hovered_; }
  bool isEditingIndex(const QModelIndex& index) const;
  bool isEditing() const { return state() == QAbstractItemView::EditingState; }

 Q_SIGNALS:
  void hoveredIndexChanged(const QModelIndex& index);

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(const QModelIndex& index);

  VXMenuDelegate* menuDelegate_ = nullptr;
  QPointer<QObject> menuDelegateObject_;
  bool delegateIsObject_ = false;
  QPersistentModelIndex hovered_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_OUTLINE_VIEW_H_
