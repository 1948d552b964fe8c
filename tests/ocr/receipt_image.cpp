/*
 * Draws lines of known text on a white page and records where the ink of each word lies, so that
 * recognised boxes have something to be measured against. Drawing happens in pixels; the recorded
 * boxes are divided back into points. Painter and metrics share one unkerned font, which lets the
 * width of the text before a word give the word's place.
 */
#include "receipt_image.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

namespace qd::test {

namespace {

constexpr double kPixelsPerPoint = kScanDpi / 72;
constexpr double kFontPoints = 14, kLeft = 24, kFirstBaseline = 48, kLineSpacing = 26;

QFont receiptFont() {
  static const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  QFont font(QFontDatabase::applicationFontFamilies(id).value(0, QStringLiteral("DejaVu Sans")));
  // 14 pt at 300 dpi is 58.33, cut to 58 whole pixels.
  font.setPixelSize(static_cast<int>(kFontPoints * kPixelsPerPoint));
  font.setKerning(false);
  return font;
}

}  // namespace

Receipt drawReceipt(const QStringList& lines, QSizeF pointSize) {
  Receipt receipt;
  receipt.pointSize = pointSize;
  receipt.image = QImage((pointSize * kPixelsPerPoint).toSize(), QImage::Format_Grayscale8);
  receipt.image.fill(Qt::white);
  QFont font = receiptFont();
  QFontMetricsF metrics(font);
  QPainter painter(&receipt.image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (int line = 0; line < lines.size(); ++line) {
    QPointF origin(kLeft * kPixelsPerPoint, (kFirstBaseline + line * kLineSpacing) * kPixelsPerPoint);
    painter.drawText(origin, lines[line]);
    qsizetype start = 0;
    // The split keeps empty parts, so a run of spaces still moves start: for "12   x" it goes 0,
    // 3, 4, 5, and x is measured from column 5.
    for (const QString& word : lines[line].split(QLatin1Char(' '))) {
      QPointF at = origin + QPointF(metrics.horizontalAdvance(lines[line].left(start)), 0);
      QRectF ink = metrics.tightBoundingRect(word).translated(at);
      receipt.words.push_back({word, QRectF(ink.topLeft() / kPixelsPerPoint, ink.size() / kPixelsPerPoint)});
      start += word.size() + 1;
    }
  }
  return receipt;
}

QStringList germanReceiptLines() {
  return {QStringLiteral("Bäckerei Müller"), QStringLiteral("Lange Straße 7"), QStringLiteral("Brot 12,50 €"),
          QStringLiteral("Summe 12,50 €")};
}

const DrawnWord& drawnWord(const Receipt& receipt, const QString& text) {
  // Static, so the reference returned after a failed search stays valid.
  static const DrawnWord none;
  for (const DrawnWord& word : receipt.words) {
    if (word.text == text) return word;
  }
  ADD_FAILURE() << "no drawn word " << text.toStdString();
  return none;
}

}  // namespace qd::test
