/*
 * Draws the sidebar's rows, places the title editor and catches clicks on the action button.
 * lookOf decides what a row shows from its node, its record and the view's hovered index.
 * Painting, editor placement and click handling all ask it, and they share the rectangle helpers,
 * so what is drawn and what reacts stay in step. Titles travel between the editor and the model
 * through the edit role.
 */
#include "window/sidebar/tree_cell_delegate.h"

#include "uikit/named_icon.h"
#include "window/sidebar/outline_view.h"
#include "window/sidebar/sidebar_model.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qd {

namespace {

// Gives nullptr for an invalid index or another kind of model; lookOf then returns the default
// look and paint draws nothing.
const SidebarModel* sidebarModelOf(const QModelIndex& index) {
  return qobject_cast<const SidebarModel*>(index.model());
}

// Centres the label vertically and leaves margin free on the right. A cell 200 wide and 24 high at
// the origin with margin 46 gives x 23, y 3, width 131 and height 18.
QRect labelRect(const QRect& cell, int margin) {
  const int y = cell.top() + (cell.height() - VXTreeCellDelegate::kLabelHeight) / 2;
  return QRect(cell.left() + VXTreeCellDelegate::kLabelX, y, cell.width() - VXTreeCellDelegate::kLabelX - margin,
               VXTreeCellDelegate::kLabelHeight);
}

}  // namespace

// The view owns the delegate as its QObject parent and is also asked for hover and editing state.
VXTreeCellDelegate::VXTreeCellDelegate(VXOutlineView* view) : QStyledItemDelegate(view), view_(view) {}

VXTreeCellDelegate::Look VXTreeCellDelegate::lookOf(const QModelIndex& index) const {
  Look look;
  const SidebarModel* model = sidebarModelOf(index);
  const TreeObjectPtr node = model ? model->nodeForIndex(index) : nullptr;
  if (!node) return look;
  const bool inside = view_ && view_->hoveredIndex() == index;
  const bool hasBadge = node->badge().has_value();
  const bool popover = node->hasSettingsViewController();
  // The wide margin applies with a badge whether or not the row is hovered, so the title does not
  // shift when the button replaces the badge. Without a badge, the title gives way only on hover.
  if (hasBadge || (inside && popover)) look.rightMargin = kWideMargin;
  // The button needs an existing record as well as a popover; a row lacking either keeps its badge
  // under the pointer.
  if (popover && model->recordOf(*node)) {
    look.actionButton = inside;
    look.badge = !inside && hasBadge;
  } else {
    look.badge = hasBadge;
  }
  return look;
}

// In a cell 200 wide starting at 0, right() is 199, so the button covers x 169 to 184. That lies
// inside the wide margin, which starts at 154, and clear of the title.
QRect VXTreeCellDelegate::actionButtonRect(const QRect& cell) const {
  return QRect(cell.right() - 30, cell.top() + (cell.height() - 16) / 2, 16, 16);
}

void VXTreeCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const SidebarModel* model = sidebarModelOf(index);
  const TreeObjectPtr node = model ? model->nodeForIndex(index) : nullptr;
  if (!node) return;
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  // The style draws the row's background first, so that icon, text and badge end up on top of it.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
  painter->save();
  const bool selected = opt.state & QStyle::State_Selected;
  const bool editing = view_ && view_->isEditingIndex(index);
  const QString title = index.data(Qt::DisplayRole).toString();
  // Group rows have no icon, badge or button, so their title starts at x 4 instead of 23. This
  // branch returns early and must restore the painter itself.
  if (node->isSourceGroup()) {
    QFont font = opt.font;
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    painter->setPen(opt.palette.color(QPalette::Disabled, QPalette::Text));
    painter->drawText(labelRect(opt.rect, kNarrowMargin).adjusted(-kLabelX + 4, 0, kLabelX - 4, 0),
                      Qt::AlignVCenter | Qt::AlignLeft, title);
    painter->restore();
    return;
  }
  const Look look = lookOf(index);
  const bool dimmed = index.data(SidebarModel::ArchivedRole).toBool();
  QColor text = opt.palette.color(dimmed ? QPalette::Disabled : QPalette::Normal, QPalette::Text);
  // Selection is applied after dimming, so a selected archived row is white. While its title is
  // being edited, the row goes back to the palette's text colour.
  if (selected) text = editing ? opt.palette.color(QPalette::Text) : QColor(Qt::white);
  namedIcon(node->imageName()).paint(painter, QRect(opt.rect.left() + 3, opt.rect.top() + (opt.rect.height() - 16) / 2, 16, 16));
  painter->setPen(text);
  const QRect label = labelRect(opt.rect, look.rightMargin);
  painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                    painter->fontMetrics().elidedText(title, Qt::ElideRight, label.width()));
  if (look.badge) {
    const QString badge = index.data(SidebarModel::BadgeRole).toString();
    QFont font = opt.font;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setBold(true);
    painter->setFont(font);
    // The pill is the text plus 10 pixels but at least 22 wide: text of 8 pixels gives 22, text of
    // 30 gives 40. The font must be set before this, since the width is measured with it.
    const int width = std::max(22, painter->fontMetrics().horizontalAdvance(badge) + 10);
    const QRect pill(opt.rect.right() - 8 - width, opt.rect.top() + 3, width, opt.rect.height() - 6);
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, selected ? QColor(255, 255, 255, 80) : opt.palette.color(QPalette::Mid));
    painter->setPen(selected ? QColor(Qt::white) : opt.palette.color(QPalette::Base));
    painter->drawText(pill, Qt::AlignCenter, badge);
  }
  if (look.actionButton) {
    const QRect button = actionButtonRect(opt.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? QColor(Qt::white) : opt.palette.color(QPalette::Dark));
    // The dot centres lie 3, 8 and 13 pixels into the 16 pixel button.
    for (int dot = 0; dot < 3; ++dot) painter->drawEllipse(QPointF(button.left() + 3 + dot * 5, button.center().y() + 0.5), 1.6, 1.6);
  }
  painter->restore();
}

// The height is the same constant the model gives for SizeHintRole; only the width comes from the
// base class.
QSize VXTreeCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), static_cast<int>(TreeObject::kCellHeight));
}

QWidget* VXTreeCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* editor = new QLineEdit(parent);
  editor->setObjectName(QStringLiteral("titleEditor"));
  editor->setFrame(false);
  return editor;
}

// setText clears the line edit's modified flag, so only typing by the user counts as modified
// here.
void VXTreeCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  // A swap repaints the row; what the user has typed stays.
  if (line && !line->isModified()) line->setText(index.data(Qt::EditRole).toString());
}

// SidebarModel::setData does the storing and saving, and it skips both when the title is
// unchanged.
void VXTreeCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text(), Qt::EditRole);
}

// Uses the same label rectangle as paint, so the editor covers the title and stays clear of the
// badge or button.
void VXTreeCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
  editor->setGeometry(labelRect(option.rect, lookOf(index).rightMargin));
}

bool VXTreeCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  // A release counts only while lookOf shows the button, which requires the row to be the hovered
  // one.
  if (event->type() == QEvent::MouseButtonRelease && lookOf(index).actionButton) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QRect button = actionButtonRect(option.rect);
    if (mouse->button() == Qt::LeftButton && button.contains(mouse->position().toPoint())) {
      Q_EMIT actionTriggered(index, button);
      // Returning true marks the click as handled and keeps it from the base class; other events
      // go on to it.
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace qd
