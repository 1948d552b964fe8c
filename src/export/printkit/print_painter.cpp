/*
 * Draws a page from back to front: white ground, each row's background and cells, the page's
 * texts, and the frame lines on top. A cell is drawn as an image when it has one, otherwise as
 * text. Text in a row is held to the row's height, while page texts have no limit.
 */
#include "export/printkit/print_painter.h"

#include "export/printkit/print_layout.h"

#include <QPaintDevice>

#include <cmath>
#include <limits>

namespace qd {

namespace {

// Rounded inwards on every edge to whole points.
QRectF roundedIn(const QRectF& rect) {
  // Edges at 10.4 and 20.6 become 11 and 20. Edges at 10.2 and 10.8 would cross, as 11 and 10, so
  // the width is held at 0.
  const double left = std::ceil(rect.left());
  const double top = std::ceil(rect.top());
  return QRectF(left, top, std::max(0.0, std::floor(rect.right()) - left), std::max(0.0, std::floor(rect.bottom()) - top));
}

// The font's points as the painter's device resolves them, under usePointUnits.
QFont deviceFont(const QPainter& painter, QFont font) {
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
  // Qt already scales point sizes to the device, and usePointUnits scales again. At 600 dpi, 12
  // points become 1.44, which Qt resolves to 12 units and the painter enlarges to the right 100
  // pixels.
  font.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
  return font;
}

// Lines below limit (a row's capped height) are left out, not hidden, so no reader of the
// PDF finds them.
void paintText(QPainter& painter, const PrintCell& cell, const QPointF& origin, double limit) {
  // A cell from 2 to 40 in a row 30 high has 28 points for its lines.
  const QString text =
      cell.frame.bottom() > limit ? fittingText(cell.text, cell.font, cell.frame.width(), limit - cell.frame.top()) : cell.text;
  painter.setFont(deviceFont(painter, cell.font));
  painter.setPen(cell.color);
  painter.drawText(cell.frame.translated(origin).translated(0, -1), textFlags(cell.alignment), text);
}

void paintImage(QPainter& painter, const PrintCell& cell, const QPointF& origin) {
  const QRectF frame = cell.frame.translated(origin);
  QSizeF size = cell.image.size();
  // Only the ratio of the pixel size counts: a 200 x 100 image in a 50 x 50 frame is drawn 50 x
  // 25, centred.
  size.scale(frame.size(), Qt::KeepAspectRatio);
  const QRectF target(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
  painter.drawImage(target, cell.image);
}

void paintCell(QPainter& painter, const PrintCell& cell, const QPointF& origin, double limit) {
  if (cell.image.isNull())
    paintText(painter, cell, origin, limit);
  else
    paintImage(painter, cell, origin);
}

}  // namespace

void usePointUnits(QPainter& painter) {
  if (!painter.device()) return;
  // This multiplies onto the current transform, so call it once within a save() and restore()
  // pair.
  painter.scale(painter.device()->logicalDpiX() / 72.0, painter.device()->logicalDpiY() / 72.0);
}

void paint(QPainter& painter, const PrintPage& page) {
  painter.save();
  painter.fillRect(page.bounds(), Qt::white);
  for (const PrintRow& row : page.rows) {
    if (row.backgroundColor) painter.fillRect(roundedIn(row.frame), *row.backgroundColor);
    for (const PrintCell& cell : row.cells) paintCell(painter, cell, row.frame.topLeft(), row.frame.height());
  }
  for (const PrintCell& text : page.texts) paintCell(painter, text, QPointF(0, 0), std::numeric_limits<double>::max());
  for (const PrintFrame& frame : page.frames) {
    const double half = frame.lineWidth / 2;
    QPen pen(frame.color);
    pen.setWidthF(frame.lineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(roundedIn(frame.frame).adjusted(half, half, -half, -half));
  }
  painter.restore();
}

}  // namespace qd
