/*
 * Turns paper names and font family names into what the PDF export needs, and works out the
 * rectangle a source page is fitted into.
 */
#include "export/pdf_export.h"

#include <QPageSize>

namespace qd {

namespace {

constexpr double kCentimetre = 28.35;
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// Goes through millimetres to keep the fraction: A4, 210 × 297 mm, gives about 595.28 × 841.89.
QSizeF exactPoints(QPageSize::PageSizeId id) {
  return QPageSize(id).size(QPageSize::Millimeter) * kPointsPerMillimetre;
}

}  // namespace

QRectF stampContentFrame(const QSizeF& paper, bool stamping) {
  const QRectF page(QPointF(0, 0), paper);
  if (!stamping) return page;
  const double side = 2 * kCentimetre;
  const double topBottom = 1.5 * kCentimetre;
  // The second adjustment gives one of the two right-hand centimetres back. On A4 the frame runs
  // from x 56.7 to 566.93, and is about 510.23 × 756.84.
  return page.adjusted(side, topBottom, -side, -topBottom).adjusted(0, 0, kCentimetre, 0);
}

std::optional<QSizeF> paperSizeNamed(const QString& name) {
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const auto pageId = static_cast<QPageSize::PageSizeId>(id);
    if (pageId == QPageSize::Custom) continue;
    const QPageSize size(pageId);
    if (size.key().compare(name, Qt::CaseInsensitive) == 0 || size.name().compare(name, Qt::CaseInsensitive) == 0)
      return exactPoints(pageId);
  }
  return std::nullopt;
}

QSizeF a4PaperSize() { return exactPoints(QPageSize::A4); }
QSizeF letterPaperSize() { return exactPoints(QPageSize::Letter); }

QString pdfFontFamily(const QString& family) {
  if (family == QLatin1String("Helvetica") || family == QLatin1String("Helvetica Neue"))
    return QStringLiteral("Liberation Sans");
  return family;
}

}  // namespace qd
