/*
 * Turns lines of text into the JPEG of a badly scanned receipt. The lines are printed on white
 * paper in one of three fonts, the paper is laid turned on a grey canvas, and the picture is then
 * optionally blurred, changed in contrast and light, and compressed. Blur comes before the tone
 * change, and the JPEG loss comes last, on top of both. Drawing uses Qt fonts, so a
 * QGuiApplication must exist first.
 */
#include "receipt_scan.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qd::test {

namespace {

// A 200 dpi scan of an 80 mm roll: small images keep the recognition of the corpus quick.
constexpr int kDpi = 200;
// 80 mm / 25.4 * 200 dpi is 629.9, hence 630 pixels. A change of kDpi needs a new width as well.
constexpr int kPaperWidth = 630, kMargin = 24;

// If the file cannot be loaded the id is -1, the list of families is empty and value(0) gives an
// empty name. Qt then picks a font of its own, so the print looks different but nothing fails.
QString fontFamily(const char* file) {
  const int id =
      QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file));
  return QFontDatabase::applicationFontFamilies(id).value(0);
}

struct Print {
  QFont font;
  double squeeze;  // horizontal scale of the print
};

// A squeeze below 1 narrows the letters and keeps their height: 27 pixel type at 0.82 is about as
// wide as 22 pixel type.
Print printOf(ReceiptFont kind) {
  switch (kind) {
    case ReceiptFont::Thermal: {
      QFont font(fontFamily("DejaVuSansMono.ttf"));
      font.setPixelSize(27);
      return {font, 0.82};
    }
    case ReceiptFont::Monospace: {
      QFont font(fontFamily("DejaVuSansMono.ttf"));
      font.setPixelSize(24);
      return {font, 1};
    }
    case ReceiptFont::Proportional:
      break;
  }
  QFont font(fontFamily("DejaVuSans.ttf"));
  font.setPixelSize(25);
  return {font, 1};
}

QImage printedPaper(const QStringList& lines, ReceiptFont kind) {
  const Print print = printOf(kind);
  const int lineHeight = QFontMetrics(print.font).height() + 6;
  // One line more than the text has: the first baseline lies a full line below the margin, and the
  // last one keeps a line and the margin beneath it for descenders.
  QImage paper(kPaperWidth, 2 * kMargin + lineHeight * (static_cast<int>(lines.size()) + 1), QImage::Format_Grayscale8);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  painter.setPen(Qt::black);
  painter.scale(print.squeeze, 1);
  // The painter shrinks all x positions, so the layout works in a wider space: 630 / 0.82 is about
  // 768 units. Margins are divided by the squeeze too and come out as 24 pixels on paper.
  const double width = kPaperWidth / print.squeeze;
  int baseline = kMargin + lineHeight;
  for (const QString& line : lines) {
    QFont font = print.font;
    QString text = line;
    const bool heading = text.startsWith(QLatin1String("# "));
    if (heading) {
      text = text.mid(2);
      font.setBold(true);
    }
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString left = text.section(QLatin1Char('\t'), 0, 0);
    // Everything after the first tab, with any further tabs still in it; empty for a line without
    // a tab.
    const QString right = text.section(QLatin1Char('\t'), 1);
    const double leftX = heading ? (width - metrics.horizontalAdvance(left)) / 2 : kMargin / print.squeeze;
    painter.drawText(QPointF(leftX, baseline), left);
    if (!right.isEmpty()) {
      // Starts the text its own width before the right margin, so amounts of different length end
      // at the same edge, pixel 606.
      painter.drawText(QPointF(width - kMargin / print.squeeze - metrics.horizontalAdvance(right), baseline), right);
    }
    baseline += lineHeight;
  }
  return paper;
}

// The paper on a darker table, turned about its centre.
QImage photographed(const QImage& paper, double degrees) {
  // Leaves 30 pixels of table on each side. Corners of a long receipt that turn further out are
  // cut off: at 1 degree, a paper 1200 pixels high shifts by about 10 at its ends.
  QImage canvas(paper.width() + 60, paper.height() + 60, QImage::Format_Grayscale8);
  canvas.fill(QColor(120, 120, 120));
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
  painter.rotate(degrees);
  painter.drawImage(QPointF(-paper.width() / 2.0, -paper.height() / 2.0), paper);
  return canvas;
}

void fade(QImage& image, const ScanFlaws& flaws) {
  const double diagonal = image.width() + image.height();
  for (int y = 0; y < image.height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      // Contrast pulls values towards the middle grey 128: at 0.5, white 255 ends as 191 and black
      // 0 as 64.
      double v = 128 + (row[x] - 128) * flaws.contrast;
      // Light falls off along the diagonal, from full at the top left to about 70 % at the bottom
      // right.
      if (flaws.unevenLight) v *= 1 - 0.3 * (x + y) / diagonal;
      // A contrast above 1 can leave the range of a byte, and converting such a double to uchar is
      // undefined, hence the clamp.
      row[x] = static_cast<uchar>(std::clamp(v, 0.0, 255.0));
    }
  }
}

}  // namespace

QByteArray scannedReceipt(const QStringList& lines, ReceiptFont font, const ScanFlaws& flaws) {
  QImage image = photographed(printedPaper(lines, font), flaws.degrees);
  if (flaws.blurred) {
    const QSize size = image.size();
    // Shrinking to 55 % loses fine detail that enlarging cannot bring back. The original size is
    // restored, so the resolution set below still fits the paper.
    image = image.scaled(size * 0.55, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  fade(image, flaws);
  // Qt stores resolution per metre: 200 / 0.0254 rounds to 7874.
  const int dotsPerMeter = static_cast<int>(std::lround(kDpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", flaws.jpegQuality);
  return jpeg;
}

}  // namespace qd::test
