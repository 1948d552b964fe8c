/*
 * Draws a document's markup into a PDF held in memory, with real text at fixed positions.
 * corpusPdf picks a geometry for the layout, walks the markup line by line with a running baseline
 * and lets PageDrawer style each line and place its cells at tab stops. Footer lines are held back
 * until their page ends. For a rotated page the content is drawn turned the other way on paper of
 * matching shape, and the finished file is then reopened to set the rotation on its pages, so that
 * a viewer shows it upright.
 */
#include "corpus_pdf.h"

#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTransform>

#include <vector>

namespace qd::test {

namespace {

// A column position in points from the left edge. Text starts at x, or ends there if right is set,
// which lines up amounts of different widths.
struct Stop {
  double x;
  bool right;
};

// All lengths are in points, for the page as the reader sees it, before any rotation. top is the
// starting baseline of a page, and footerBottom is the distance of the last footer baseline from
// the lower edge.
struct Geometry {
  QSizeF page;
  QString family;
  double fontSize, top, lineHeight, footerBottom;
  std::vector<Stop> stops;
};

Geometry geometryOf(PaperLayout layout) {
  if (layout == PaperLayout::Receipt) {
    return {{227, 720}, QStringLiteral("DejaVu Sans Mono"), 8.5, 36, 12, 30, {{12, false}, {150, true}, {215, true}}};
  }
  return {{595, 842},
          QStringLiteral("DejaVu Sans"),
          10,
          64,
          14,
          36,
          {{56, false}, {330, false}, {460, true}, {539, true}}};
}

// Works in shown coordinates only; the painter's transform deals with rotation. It keeps
// references, so the painter and the geometry must outlive it.
class PageDrawer {
 public:
  PageDrawer(QPainter& painter, const Geometry& geometry) : painter_(painter), g_(geometry) {}

  void drawLine(const QString& line, double baseline) {
    QString text = line;
    QFont font(g_.family);
    font.setPointSizeF(g_.fontSize);
    // A line has at most one marker, which is cut off before drawing: "# " for a large bold
    // heading, "* " for bold, "_ " for small print. The space belongs to the marker.
    if (text.startsWith(QLatin1String("# "))) {
      font.setPointSizeF(g_.fontSize * 1.6);
      font.setBold(true);
      text = text.mid(2);
    } else if (text.startsWith(QLatin1String("* "))) {
      font.setBold(true);
      text = text.mid(2);
    } else if (text.startsWith(QLatin1String("_ "))) {
      font.setPointSizeF(g_.fontSize * 0.75);
      text = text.mid(2);
    }
    painter_.setFont(font);
    // Measuring against the painter's device gives widths at the writer's resolution. Screen
    // metrics could differ and shift the right-aligned cells.
    QFontMetricsF metrics(font, painter_.device());
    const QStringList cells = text.split('\t');
    // Cell i belongs to stop i. Empty cells only skip a stop, and cells beyond the last stop are
    // dropped.
    for (qsizetype i = 0; i < cells.size() && i < static_cast<qsizetype>(g_.stops.size()); ++i) {
      if (cells[i].isEmpty()) continue;
      const Stop& stop = g_.stops[static_cast<size_t>(i)];
      // A text 50 points wide at the right stop 539 starts at 489.
      const double x = stop.right ? stop.x - metrics.horizontalAdvance(cells[i]) : stop.x;
      painter_.drawText(QPointF(x, baseline), cells[i]);
    }
  }

 private:
  QPainter& painter_;
  const Geometry& g_;
};

// Shown coordinates to page space for a page shown turned clockwise by rotate.
QTransform turnedBack(int rotate, QSizeF shown) {
  // Maps (x, y) to (y, width - x). On the 595 wide page, (56, 64) lands at (64, 539), and the
  // clockwise quarter turn on display brings it back.
  if (rotate == 90) return QTransform(0, -1, 1, 0, 0, shown.width());
  // The opposite turn maps (x, y) to (height - y, x), so with a height of 842, (56, 64) lands at
  // (778, 56).
  if (rotate == 270) return QTransform(0, 1, -1, 0, shown.height(), 0);
  return {};
}

// Sets the same rotation on each page and writes the document anew. If writing yields nothing, the
// result is an empty array.
QByteArray withRotation(const QByteArray& pdf, int rotate) {
  std::shared_ptr<PdfDocument> document = PdfDocument::open(pdf);
  for (int i = 0; i < document->pageCount(); ++i) document->page(i).setRotation(rotate);
  return document->write().value_or(QByteArray());
}

}  // namespace

QByteArray corpusPdf(const QString& markup, PaperLayout layout, int rotate) {
  const Geometry g = geometryOf(layout);
  // A quarter turn swaps the sides, so 595 by 842 is stored as 842 by 595 and shown as 595 by 842
  // again.
  const QSizeF paper = rotate % 180 ? g.page.transposed() : g.page;
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);  // one unit a point
  // The size and the zero margins have to be set before the painter starts the first page.
  // ExactMatch keeps the given size from being replaced by a similar standard one.
  writer.setPageLayout(
      QPageLayout(QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, {}));
  writer.setCreator(QString());
  QPainter painter(&writer);
  painter.setTransform(turnedBack(rotate, g.page));
  PageDrawer drawer(painter, g);

  // Empty lines are kept, since they count as vertical space. Only those at the start go, or the
  // line break after the raw string's opening would push the first line down.
  QStringList lines = markup.split('\n');
  while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
  double baseline = g.top;
  QStringList footer;
  // Stacks the footer upwards from the bottom in markup order. With two lines on a letter, the
  // first gets 36 + 11.2 = 47.2 points from the edge and the last 36. Clearing the list keeps them
  // off the next page.
  auto finishPage = [&] {
    for (qsizetype i = 0; i < footer.size(); ++i) {
      const double fromBottom = g.footerBottom + (footer.size() - 1 - i) * g.lineHeight * 0.8;
      drawer.drawLine(footer[i], g.page.height() - fromBottom);
    }
    footer.clear();
  };
  // Nothing wraps or breaks by itself: a page with too many lines runs off its lower edge, so long
  // documents need their own page breaks.
  for (const QString& line : lines) {
    // Compares with the two characters backslash and f, because raw strings don't turn them into a
    // form feed.
    if (line == QLatin1String("\\f")) {
      // The footer must be drawn before newPage, or it would land on the following page.
      finishPage();
      writer.newPage();
      painter.setTransform(turnedBack(rotate, g.page));
      baseline = g.top;
    } else if (line.startsWith(QLatin1String("_ "))) {
      footer.append(line);
    } else {
      const bool heading = line.startsWith(QLatin1String("# "));
      // A heading gets extra room on both sides. On a letter the first one moves from 64 to 72.4,
      // and the line after it sits 22.4 lower, at 94.8.
      if (heading) baseline += g.lineHeight * 0.6;
      if (!line.trimmed().isEmpty()) drawer.drawLine(line, baseline);
      baseline += heading ? g.lineHeight * 1.6 : g.lineHeight;
    }
  }
  finishPage();
  // Ending the painter completes the PDF in the buffer, so this has to come before data is read or
  // reopened.
  painter.end();
  return rotate ? withRotation(data, rotate) : data;
}

}  // namespace qd::test
