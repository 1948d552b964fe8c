/*
 * Shrinks page images to a wanted resolution and encodes them as PNG or JPEG, whichever is
 * smaller; it also prepares images for text recognition and fits them to paper. A page is first
 * rendered to a bitmap and then takes the same path as an image: scale down if needed, encode both
 * ways, keep one. Sizes in points describe the layout and the bitmap holds the pixels, so
 * resampling changes the pixels but keeps the point size, while fitting to paper changes only the
 * points.
 */
#include "pdf/image_optimization.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "foundation/logger.h"
#include "pdf/page_bitmap.h"
#include "pdf/smart_pdf_page.h"
#include "pdf/smart_pdf_page_meta.h"

namespace qd {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kQualityDivisor = 100;
constexpr double kSmallestOCRSide = 1024;
constexpr double kOCRFactor = 300.0 / 72.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMaxPixels = 268435456;  // 2^28: 1 GiB of 4-byte pixels

QString errorText(SmartPDFPageError error) {
  switch (error) {
    case SmartPDFPageError::cannotCreateBitmap:
      return QStringLiteral("cannotCreateBitmap");
    case SmartPDFPageError::cannotGetPageAndContext:
      return QStringLiteral("cannotGetPageAndContext");
    case SmartPDFPageError::couldNotOpenPageDictionary:
      return QStringLiteral("couldNotOpenPageDictionary");
    case SmartPDFPageError::couldNotReadResources:
      return QStringLiteral("couldNotReadResources");
    case SmartPDFPageError::cannotCopyData:
      return QStringLiteral("cannotCopyData");
  }
  return {};
}

// A bitmap "context" of the target size without alpha, the source drawn into it with
// high-quality interpolation; a null image when no bitmap of that size can be made.
QImage redraw(const QImage& source, double wide, double high) {
  // Written as a negated condition so that NaN is refused too. With both sides at least 1 and the
  // product at most 2^28, neither side can exceed 2^28, so the casts to int below are in range.
  if (!(wide >= 1 && high >= 1 && wide * high <= kMaxPixels)) return {};
  QImage target(static_cast<int>(wide), static_cast<int>(high),
                source.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
  if (target.isNull()) return {};
  // A new QImage has undefined pixels, and the target has no alpha: transparent parts of the
  // source end up white.
  target.fill(Qt::white);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, wide, high), source);
  return target;
}

}  // namespace

QString caseName(SmartImageMetaMode mode) {
  switch (mode) {
    case SmartImageMetaMode::undefined:
      return QStringLiteral("undefined");
    case SmartImageMetaMode::png:
      return QStringLiteral("png");
    case SmartImageMetaMode::jpg:
      return QStringLiteral("jpg");
    case SmartImageMetaMode::jpg2000:
      return QStringLiteral("jpg2000");
    case SmartImageMetaMode::tiff:
      return QStringLiteral("tiff");
  }
  return {};
}

// A tie goes to PNG, which loses nothing: 500 and 500 bytes give png, 500 and 499 give jpg.
SmartImageMetaMode smallerEncoding(qsizetype pngBytes, qsizetype jpgBytes) {
  return jpgBytes < pngBytes ? SmartImageMetaMode::jpg : SmartImageMetaMode::png;
}

std::optional<SmartImageMeta> optimizeImage(const PdfPage& page,
                                            const std::shared_ptr<SmartPDFSqueezeMode>& squeeze) {
  if (!squeeze) return std::nullopt;
  SmartPDFPageError error{};
  // The mode holds 64-bit values; clamping before the cast turns a negative one into 0 and a huge
  // one into the largest int instead of wrapping.
  int dpi = static_cast<int>(std::clamp<int64_t>(squeeze->dpi, 0, std::numeric_limits<int>::max()));
  std::optional<SmartImage> rendering = bitmapImage(page, dpi, &error);
  if (!rendering) {
    LumoLogger::log().warn(QStringLiteral("Error ") + errorText(error));
    return std::nullopt;
  }
  return optimizeImage(*rendering, squeeze);
}

// Without a mode, or when either encoding fails, the result carries no data, kNotEncoded as its
// size and the undefined mode. After a failed encoding its image is the one already scaled down,
// not the input.
SmartImageMeta optimizeImage(const SmartImage& image, const std::shared_ptr<SmartPDFSqueezeMode>& squeeze) {
  if (!squeeze) return {image, SmartImageMeta::kNotEncoded, SmartImageMetaMode::undefined, {}};
  double resolution = image.smartDPI();
  LumoLogger::log().info(QStringLiteral("DPI ") + QString::number(resolution, 'f', 1) +
                         QStringLiteral(" > ") + QString::number(squeeze->dpi));
  // Only ever scales down: with a limit of 200, an image at 300 is resampled and one at 150 keeps
  // its pixels.
  SmartImage working =
      resolution > static_cast<double>(squeeze->dpi) ? smartImageTransform(image, squeeze->dpi) : image;

  std::optional<QByteArray> png = working.smartDataForPNG();
  if (!png) return {working, SmartImageMeta::kNotEncoded, SmartImageMetaMode::undefined, {}};
  // Quality is a percentage in the mode and a fraction for the encoder: 80 becomes 0.8.
  std::optional<QByteArray> jpg =
      working.smartDataForJPGRepresentation(static_cast<double>(squeeze->quality) / kQualityDivisor);
  if (!jpg) return {working, SmartImageMeta::kNotEncoded, SmartImageMetaMode::undefined, {}};

  for (auto [mode, bytes] :
       {std::pair{SmartImageMetaMode::png, png->size()}, std::pair{SmartImageMetaMode::jpg, jpg->size()}}) {
    LumoLogger::log().trace(QStringLiteral("Size ") + caseName(mode) + QStringLiteral(" = ") +
                            QString::number(bytes));
  }
  SmartImageMetaMode mode = smallerEncoding(png->size(), jpg->size());
  QByteArray& data = mode == SmartImageMetaMode::png ? *png : *jpg;
  SmartImageMeta chosen{working, data.size(), mode, data};
  // The image is replaced by what the chosen bytes decode to, so it shows the JPEG's losses as the
  // stored data will. The point size is taken over from the working image to keep the layout. If
  // decoding fails, the working image stays beside the encoded data.
  QImage decoded = QImage::fromData(chosen.data);
  if (decoded.isNull()) return chosen;
  chosen.image = SmartImage(std::move(decoded), working.pointSize());
  LumoLogger::log().trace(QStringLiteral("Result %1 x %2 pixels, %3 x %4 points")
                              .arg(chosen.image.bitmap().width())
                              .arg(chosen.image.bitmap().height())
                              .arg(chosen.image.pointSize().width())
                              .arg(chosen.image.pointSize().height()));
  return chosen;
}

// Pixel sizes are cut, not rounded: 595 x 842 points at 150 dpi give 1239 x 1754 pixels. When
// neither way of scaling works, the image comes back unchanged.
SmartImage smartImageTransform(const SmartImage& image, int64_t dpi) {
  double scale = static_cast<double>(dpi) / kPointsPerInch;
  double wide = std::trunc(image.pointSize().width() * scale);
  double high = std::trunc(image.pointSize().height() * scale);
  if (image.hasBitmap()) {
    QImage redrawn = redraw(image.bitmap(), wide, high);
    if (!redrawn.isNull()) return SmartImage(std::move(redrawn), image.pointSize());
  }
  // Plan B: the plainest scaling there is, for what the redraw cannot take.
  LumoLogger::log().info(QStringLiteral("Error getting the image"));
  // Repeats the size test of redraw, which may have failed for its size or for want of a bitmap;
  // only the second case is worth another attempt.
  if (!image.hasBitmap() || !(wide >= 1 && high >= 1 && wide * high <= kMaxPixels)) {
    LumoLogger::log().info(QStringLiteral("Error getting the image Plan B"));
    return image;
  }
  QImage scaled = image.bitmap().scaled(static_cast<int>(wide), static_cast<int>(high), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
  if (scaled.isNull()) {
    LumoLogger::log().info(QStringLiteral("Error getting the image Plan B"));
    return image;
  }
  return SmartImage(std::move(scaled), image.pointSize());
}

// The longer side counts, but at least 1024 points, at 300 pixels per 72 points: a 595 x 842 page
// gives about 4267, a 1190 x 1684 page about 7017.
double smartOCRSide(QSizeF mediaSize) {
  return std::max({mediaSize.width(), mediaSize.height(), kSmallestOCRSide}) * kOCRFactor;
}

SmartImage smartOCRImage(const SmartPDFPage& page) {
  double side = smartOCRSide(page.pdfPage().mediaBox().size());
  return page.thumbnail72DPI(QSizeF(side, side));
}

// The original image comes first, as its own pixels need no rendering; the page is used only
// without one. Both are turned by the user's rotation.
std::optional<SmartImage> smartOCRImage(const SmartPDFPageMeta& meta) {
  if (meta.originalImage) {
    LumoLogger::log().trace(QStringLiteral("Use original image with dpi=") +
                            QString::number(meta.originalImage->smartDPI(), 'f', 1));
    return meta.originalImage->smartImageWithRotation(meta.rotation);
  }
  if (meta.originalPage) {
    LumoLogger::log().trace(QStringLiteral("Use original page"));
    // Rendered as the page shows, then turned by the user's quarter turns: the same pixels
    // as rendering with the rotation added, without changing a page others may be using.
    // The square is as large for either orientation, so the fitting is the same.
    return smartOCRImage(*meta.originalPage).smartImageWithRotation(meta.rotation);
  }
  LumoLogger::log().warn(QStringLiteral("No matching original found!"));
  return std::nullopt;
}

// Keeps the pixels and changes only the points they cover: 1000 pixels across 500 points are 144
// per inch, across 250 points 288.
SmartImage imageToSize(const SmartImage& image, QSizeF points) {
  if (!image.hasBitmap()) {
    LumoLogger::log().warn(QStringLiteral("No representation found"));
    return image;
  }
  return SmartImage(image.bitmap(), points);
}

// For paper of 210 x 297 mm, about 595 x 842 points, an image of 1000 x 800 points turns the paper
// to 842 x 595. The factors are 0.842 and 0.744; the smaller one wins and gives about 744 x 595. A
// square image also counts as landscape.
SmartImage imageFittingPaper(const SmartImage& image, double widthMM, double heightMM) {
  double paperWidth = widthMM * kPointsPerInch / kMillimetresPerInch;
  double paperHeight = heightMM * kPointsPerInch / kMillimetresPerInch;
  QSizeF size = image.pointSize();
  if (!(size.height() > size.width())) std::swap(paperWidth, paperHeight);  // landscape paper
  double factor = std::min(paperWidth / size.width(), paperHeight / size.height());
  double percent = std::round(factor * 100);  // halves away from zero
  // Never enlarges, and leaves an image alone that is too big by less than half a percent: 0.996
  // rounds to 100, 0.994 to 99. The rounding only decides; the scaling uses the exact factor.
  if (!(percent < 100)) return image;
  return imageToSize(image, size * factor);
}

// From 72 to 144, a size of 100 x 50 becomes 200 x 100. The from value must not be zero.
QSizeF scaledSize(QSizeF size, double from, double to) { return size * (to / from); }

}  // namespace qd
