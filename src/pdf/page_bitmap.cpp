/*
 * Renders a page into a bitmap: bitmapImage turns the resolution into a pixel size and
 * renderBitmap checks that size before the page draws.
 */
#include "pdf/page_bitmap.h"

#include <cmath>

namespace qd {

namespace {

constexpr double kMaxPixels = 268435456;  // 2^28 pixels of 4 bytes

void setError(SmartPDFPageError* error, SmartPDFPageError value) {
  if (error) *error = value;
}

}  // namespace

std::optional<SmartImage> bitmapImage(const PdfPage& page, int dpi, SmartPDFPageError* error) {
  QSizeF shown = page.displayedMediaSize();
  // A page 595 points wide at 150 dpi asks for 1239.58 pixels, which renderBitmap cuts to 1239.
  double factor = dpi / 72.0;
  std::optional<QImage> bitmap = renderBitmap(page, factor * shown.width(), factor * shown.height(), error);
  if (!bitmap) return std::nullopt;
  return SmartImage(std::move(*bitmap), shown);
}

std::optional<QImage> renderBitmap(const PdfPage& page, double pixelsWide, double pixelsHigh,
                                   SmartPDFPageError* error) {
  double wide = std::trunc(pixelsWide), high = std::trunc(pixelsHigh);
  // The negated form also refuses NaN, and the casts to int below rely on this check for their
  // range.
  if (!(wide >= 1 && high >= 1 && wide * high <= kMaxPixels)) {
    setError(error, SmartPDFPageError::cannotCreateBitmap);
    return std::nullopt;
  }
  QImage bitmap = page.render(static_cast<int>(wide), static_cast<int>(high));
  if (bitmap.isNull()) {
    setError(error, SmartPDFPageError::cannotGetPageAndContext);
    return std::nullopt;
  }
  return bitmap;
}

}  // namespace qd
