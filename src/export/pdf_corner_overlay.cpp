/*
 * Draws a PDF with one page per set of corner texts, each with a frame and up to four texts in the
 * bands above and below it. Positions are worked out in PDF coordinates and flipped just before
 * drawing. The pages go through the painter and writer into a memory buffer, whose bytes are
 * returned only once the painter has ended without error.
 */
#include "export/pdf_corner_overlay.h"

#include "export/pdf_export.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace qd {

namespace {

constexpr double kBandHeight = 20;
constexpr double kBottomBandGap = 4;
constexpr double kFontSize = 10;

// Qt's painter has its origin at the top left; the rectangles here are in PDF coordinates.
QRectF flipped(const QRectF& rect, double pageHeight) {
  // On a page 842 high, a rectangle at y 100 with height 20 lands at 842 - 100 - 20 = 722 from the
  // top.
  return QRectF(rect.x(), pageHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

void drawCorner(QPainter& painter, const QString& text, const QRectF& band, Qt::Alignment alignment) {
  if (text.isEmpty()) return;
  // Text wider than the band is cut with an ellipsis so that it does not run past the frame's
  // sides.
  const QString line = QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, band.width());
  painter.drawText(band, static_cast<int>(alignment | Qt::AlignBottom | Qt::TextSingleLine), line);
}

}  // namespace

std::optional<QByteArray> drawCornerOverlays(const QSizeF& paper, const std::vector<std::array<QString, 4>>& corners) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one painter unit is one point, so the sizes in points can be used without
  // scaling.
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
  writer.setCreator(QString());
  // Declared after the writer and the buffer, so on an early return it is destroyed first, while
  // both still exist.
  QPainter painter;
  if (!painter.begin(&writer)) return std::nullopt;
  QFont font(pdfFontFamily(QStringLiteral("Helvetica")));
  font.setPointSizeF(kFontSize);
  painter.setFont(font);
  const double height = paper.height();
  const QRectF frame = stampContentFrame(paper, true);
  // Here y grows upwards: the top band begins at the frame's upper edge, and the bottom band
  // begins 24 points below its lower edge, leaving the gap of 4.
  const QRectF top(frame.x(), frame.y() + frame.height(), frame.width(), kBandHeight);
  const QRectF bottom(frame.x(), frame.y() - kBottomBandGap - kBandHeight, frame.width(), kBandHeight);
  QPen pen(QColor::fromRgbF(0.298, 0.298, 0.298, 1.0), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  for (size_t i = 0; i < corners.size(); ++i) {
    // The writer starts with a page already open, so a new one is needed only from the second set
    // on. An empty list still gives one blank page.
    if (i > 0 && !writer.newPage()) return std::nullopt;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(flipped(frame, height));
    // The pen colours text too, so it is switched from the frame's grey and set back for each
    // page.
    painter.setPen(Qt::black);
    drawCorner(painter, corners[i][0], flipped(top, height), Qt::AlignLeft);
    drawCorner(painter, corners[i][1], flipped(top, height), Qt::AlignRight);
    drawCorner(painter, corners[i][2], flipped(bottom, height), Qt::AlignLeft);
    drawCorner(painter, corners[i][3], flipped(bottom, height), Qt::AlignRight);
  }
  // Ending the painter completes the PDF, so bytes must not be used before it.
  if (!painter.end()) return std::nullopt;
  return bytes;
}

}  // namespace qd
