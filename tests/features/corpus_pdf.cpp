#include "corpus_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <vector>

namespace qd::test {

namespace {

struct Stop {
  double x;
  bool right;
};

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

class PageDrawer {
 public:
  PageDrawer(QPainter& painter, const Geometry& geometry) : painter_(painter), g_(geometry) {}

  void drawLine(const QString& line, double baseline) {
    QString text = line;
    QFont font(g_.family);
    font.setPointSizeF(g_.fontSize);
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
    QFontMetricsF metrics(font, painter_.device());
    const QStringList cells = text.split('\t');
    for (qsizetype i = 0; i < cells.size() && i < static_cast<qsizetype>(g_.stops.size()); ++i) {
      if (cells[i].isEmpty()) continue;
      const Stop& stop = g_.stops[static_cast<size_t>(i)];
      const double x = stop.right ? stop.x - metrics.horizontalAdvance(cells[i]) : stop.x;
      painter_.drawText(QPointF(x, baseline), cells[i]);
    }
  }

 private:
  QPainter& painter_;
  const Geometry& g_;
};

}  // namespace

QByteArray corpusPdf(const QString& markup, PaperLayout layout) {
  const Geometry g = geometryOf(layout);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);  // one unit a point
  writer.setPageLayout(
      QPageLayout(QPageSize(g.page, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, {}));
  writer.setCreator(QString());
  QPainter painter(&writer);
  PageDrawer drawer(painter, g);

  QStringList lines = markup.split('\n');
  while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
  double baseline = g.top;
  QStringList footer;
  auto finishPage = [&] {
    for (qsizetype i = 0; i < footer.size(); ++i) {
      const double fromBottom = g.footerBottom + (footer.size() - 1 - i) * g.lineHeight * 0.8;
      drawer.drawLine(footer[i], g.page.height() - fromBottom);
    }
    footer.clear();
  };
  for (const QString& line : lines) {
    if (line == QLatin1String("\\f")) {
      finishPage();
      writer.newPage();
      baseline = g.top;
    } else if (line.startsWith(QLatin1String("_ "))) {
      footer.append(line);
    } else {
      const bool heading = line.startsWith(QLatin1String("# "));
      if (heading) baseline += g.lineHeight * 0.6;
      if (!line.trimmed().isEmpty()) drawer.drawLine(line, baseline);
      baseline += heading ? g.lineHeight * 1.6 : g.lineHeight;
    }
  }
  finishPage();
  painter.end();
  return data;
}

}  // namespace qd::test
