/*
 * Wraps layout items into rows, measuring and placing with the same code. heightForWidth runs
 * arrange without moving anything and setGeometry runs it with placing on, so both break rows by
 * the same rule. The layout deletes its items at the end, except those takeAt has handed out.
 */
#include "uikit/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace qd {

FlowLayout::FlowLayout(QWidget* parent, int spacing, Qt::Alignment rowAlignment)
    : QLayout(parent), gap_(spacing), rowAlignment_(rowAlignment) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() { qDeleteAll(items_); }

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
  int y = rect.y();
  int rowHeight = 0;
  QList<QLayoutItem*> row;
  int rowWidth = 0;
  auto finishRow = [&] {
    // QRect::right() is x + width - 1, hence the added 1.
    int x = rowAlignment_ & Qt::AlignRight ? rect.right() + 1 - rowWidth : rect.x();
    for (QLayoutItem* item : row) {
      const QSize hint = item->sizeHint();
      if (place) item->setGeometry(QRect(QPoint(x, y + (rowHeight - hint.height()) / 2), hint));
      x += hint.width() + gap_;
    }
    if (!row.isEmpty()) y += rowHeight + gap_;
    row.clear();
    rowWidth = 0;
    rowHeight = 0;
  };
  for (QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    const int widthWith = row.isEmpty() ? hint.width() : rowWidth + gap_ + hint.width();
    // An item wider than rect still gets a row of its own. With width 100, gap 6 and items of 40,
    // two make 86 and a third 132, so it wraps.
    if (!row.isEmpty() && widthWith > rect.width()) finishRow();
    rowWidth = row.isEmpty() ? hint.width() : rowWidth + gap_ + hint.width();
    rowHeight = std::max(rowHeight, hint.height());
    row.append(item);
  }
  finishRow();
  // Takes back the gap after the last row: two rows of 20 with gap 6 advance y by 52 and give 46.
  // Without items the max turns -6 into 0.
  return std::max(y - gap_ - rect.y(), 0);
}

}  // namespace qd
