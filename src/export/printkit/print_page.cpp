/*
 * Finds cells and columns by identifier and works out which area of a page its rows take and how
 * much height is left. Results are computed from the current rows, columns and margins on each
 * call, so they follow every change to the page.
 */
#include "export/printkit/print_page.h"

namespace qd {

const PrintColumn* lastColumnWithIdentifier(const PrintColumns& columns, const QString& identifier) {
  const PrintColumn* found = nullptr;
  for (const PrintColumnPtr& column : columns)
    if (column->identifier == identifier) found = column.get();
  return found;
}

const PrintCell* PrintRow::cell(const QString& identifier) const {
  const PrintCell* found = nullptr;
  for (const PrintCell& cell : cells)
    if (cell.identifier == identifier) found = &cell;
  return found;
}

QRectF PrintRow::rectForColumnIdentifier(const QString& identifier) const {
  const PrintColumn* column = lastColumnWithIdentifier(columns, identifier);
  if (!column) return {};
  return QRectF(column->x, 0, column->width, frame.height());
}

QRectF PrintPage::innerRect() const {
  return QRectF(margins.left, margins.top, size().width() - margins.left - margins.right,
                size().height() - margins.top - margins.bottom);
}

QRectF PrintPage::rowsRect() const {
  // Stays null without rows, which leaves remainingHeight() the full height between the margins.
  QRectF united;
  for (const PrintRow& row : rows) united = united.isNull() ? row.frame : united.united(row.frame);
  return united;
}

double PrintPage::remainingHeight() const {
  // On a page 842 high with margins of 36, rows spanning 100 leave 842 - (100 + 72) = 670.
  return size().height() - (rowsRect().height() + margins.top + margins.bottom);
}

QRectF PrintPage::rectForColumnIdentifier(const QString& identifier) const {
  const PrintColumn* column = lastColumnWithIdentifier(columns, identifier);
  if (!column) return {};
  QRectF rect = rowsRect();
  // setX keeps the right edge and so changes the width; the width must be set after it.
  rect.setX(column->x + margins.left);
  rect.setWidth(column->width);
  return rect;
}

}  // namespace qd
