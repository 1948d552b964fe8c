#include "app/global/default_paper.h"

#include <unicode/ulocdata.h>

#include <QGuiApplication>
#include <QPrinterInfo>

namespace qd {

QPageSize regionalPaperSize(const QLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t height = 0;
  int32_t width = 0;
  ulocdata_getPaperSize(locale.name().toLatin1().constData(), &height, &width, &status);
  // ICU knows two papers: 297 × 210 mm (A4) and 279 × 216 mm (US Letter).
  if (U_SUCCESS(status) && height == 279 && width == 216) return QPageSize(QPageSize::Letter);
  return QPageSize(QPageSize::A4);
}

QPageSize defaultPageSize(const QLocale& locale) {
  // The printer plugins need the application's platform; a command without one skips them.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
      const QPageSize page = printer.defaultPageSize();
      if (page.isValid() && !page.size(QPageSize::Point).isEmpty()) return page;
    }
  }
  return regionalPaperSize(locale);
}

QSizeF exactPointSize(const QPageSize& page) {
  // Convert from the unit the paper is defined in: Qt's point sizes are rounded to whole points.
  const QSizeF defined = page.definitionSize();
  switch (page.definitionUnits()) {
    case QPageSize::Millimeter:
      return defined * (72.0 / 25.4);
    case QPageSize::Inch:
      return defined * 72.0;
    case QPageSize::Point:
      return defined;
    default:
      return page.size(QPageSize::Millimeter) * (72.0 / 25.4);
  }
}

QRectF defaultPaperSize(const QLocale& locale) {
  return QRectF(QPointF(0, 0), exactPointSize(defaultPageSize(locale)));
}

}  // namespace qd
