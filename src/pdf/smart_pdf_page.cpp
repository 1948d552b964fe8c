#include "pdf/smart_pdf_page.h"

#include "foundation/logger.h"
#include "platform/kit/user_defaults.h"
#include "platform/pdfkit/pdf_canvas.h"
#include "platform/pdfkit/pdf_document.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace qd {

namespace {

// What a new page of the platform measures: US Letter.
constexpr double kNewPageWidth = 612, kNewPageHeight = 792;

double primaryBackingScale() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1;
}

}  // namespace

std::shared_ptr<SmartPDFPage> SmartPDFPage::create() {
  std::shared_ptr<PdfDocument> document = PdfDocument::create();
  return wrapping(document->insertBlankPage(kNewPageWidth, kNewPageHeight, 0));
}

std::shared_ptr<SmartPDFPage> SmartPDFPage::wrapping(PdfPage page) {
  return std::shared_ptr<SmartPDFPage>(new SmartPDFPage(std::move(page)));
}

std::shared_ptr<SmartPDFPage> SmartPDFPage::clone() {
  PdfPage copy = PdfDocument::create()->insertCopyOfPage(page_, 0);
  if (!copy.isValid()) {
    LumoLogger::log().trace(QStringLiteral("Problems cloning page"));
    return shared_from_this();
  }
  std::shared_ptr<SmartPDFPage> clone = wrapping(std::move(copy));
  clone->debug_ = debug_;
  clone->textRotation_ = textRotation_;
  clone->foundPage_ = foundPage_;
  return clone;
}

SmartImage SmartPDFPage::thumbnail72DPI(QSizeF size, std::optional<double> backingScale) const {
  double scale = backingScale.value_or(primaryBackingScale());
  QSizeF asked = size / scale;
  QSizeF shown = page_.displayedMediaSize();
  double fit = std::min(asked.width() / shown.width(), asked.height() / shown.height());
  QSizeF points = shown * fit;
  QImage pixels = page_.render(static_cast<int>(std::lround(points.width() * scale)),
                               static_cast<int>(std::lround(points.height() * scale)));
  SmartImage thumb(pixels, points);
  double expected = 72 * scale;
  if (thumb.smartDPI() != expected) {
    LumoLogger::log().warn(QStringLiteral("Thumbnail with unexpected DPI: ") + QString::number(thumb.smartDPI(), 'f', 1));
  }
  if (!thumb.hasBitmap()) return SmartImage(QImage(), points * scale);
  return SmartImage(std::move(pixels));
}

void SmartPDFPage::draw(PdfCanvas& canvas) {
  if (UserDefaults::standard().boolValue(QStringLiteral("debug"))) debug_ = true;
  if (!foundPage_ || !foundPage_->items) return;  // nothing to draw, so no transform either
  canvas.saveState();
  int turn = textRotation_ % 360;  // keeps the sign: -90 stays -90, 450 becomes 90
  if (turn != 0) {
    QRectF bounds = page_.mediaBox();
    QPointF centre = bounds.center();
    bool halfTurn = turn == 180 || turn == -180;
    double sx = halfTurn ? 1 : bounds.height() / bounds.width();
    double sy = halfTurn ? 1 : bounds.width() / bounds.height();
    // Applied to points right to left: centre to the origin, scale, turn (counter-clockwise
    // in PDF's y-up space), back to the centre. Scaling first stretches the layer, laid out
    // in the unturned media box, to the proportions of the turned page it was found on.
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(turn);
    transform.scale(sx, sy);
    transform.translate(-centre.x(), -centre.y());
    canvas.concat(transform);
  }
  drawInvisibleText(canvas);
  canvas.restoreState();
}

}  // namespace qd
