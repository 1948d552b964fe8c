// VXTreeCellDelegate: paints the sidebar rows and edits their titles. A data row shows its
// icon, its title from x 23 and its badge (painted only, so a click on it selects the row);
// while the pointer is over a record row with an edit popover, the action button replaces the
// badge. Archived records are dimmed; the selected row's text is white except while it is
// being edited. Group rows show their title in small capitals.

#ifndef QUILLDESK_WINDOW_SIDEBAR_TREE_CELL_DELEGATE_H_
#define QUILLDESK_WINDOW_SIDEBAR_TREE_CELL_DELEGATE_H_

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

namespace qd {

class VXOutlineView;

class VXTreeCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kLabelX = 23;
  static constexpr int kLabelHeight = 18;
  static constexpr int kWideMargin = 46;
  static constexpr int kNarrowMargin = 16;

  explicit VXTreeCellDelegate(VXOutlineView* view);

  // What a row shows in its current hover state.
  struct Look {
    bool actionButton = false;
    bool badge = false;
    int rightMargin = kNarrowMargin;
  };
  Look lookOf(const QModelIndex& index) const;
  // The action button of a row, in the view's viewport.
  QRect actionButtonRect(const QRect& cell) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 Q_SIGNALS:
  // The action button of the row was clicked; rect is the button in the viewport.
  void actionTriggered(const QModelIndex& index, const QRect& rect);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QPointer<VXOutlineView> view_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_TREE_CELL_DELEGATE_H_
