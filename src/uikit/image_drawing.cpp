/*
 * Draws images scaled, sliced, faded or tinted. The geometry is worked out apart from the
 * painting: proportionalRect and threeSliceParts return plain rectangles, which the two draw
 * functions then paint between save and restore, leaving the caller's painter state as it was.
 * Fading and tinting instead paint into a new blank image of the same pixel size and ratio, so the
 * source image is not changed. Tints of named images pass through the shared cache.
 */
#include "uikit/image_drawing.h"

#include <algorithm>
#include <cmath>

#include "uikit/color_key.h"
#include "uikit/sf_color_image_cache.h"

namespace qd {

namespace {

QSizeF pointSize(const QImage& image) { return image.deviceIndependentSize(); }

// The smallest rectangle of whole pixels that contains rect.
QRectF integralRect(const QRectF& rect) {
  if (rect.isEmpty()) return {};
  const double left = std::floor(rect.left());
  const double top = std::floor(rect.top());
  return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

// The ratio is set so that painting on the blank uses the same device-independent coordinates as
// the image. The fill is needed because a new QImage has uninitialised pixels.
QImage blankLike(const QImage& image) {
  QImage blank(image.size(), QImage::Format_ARGB32_Premultiplied);
  blank.setDevicePixelRatio(image.devicePixelRatio());
  blank.fill(Qt::transparent);
  return blank;
}

QString sizeText(const QSizeF& size) {
  return QStringLiteral("{%1, %2}").arg(QString::number(size.width()), QString::number(size.height()));
}

}  // namespace

// An image of 200 x 100 in a 50 x 50 rectangle at the origin has ratio 2 against 1, so the width
// limits it: 50 x 25, centred at y 12.5. Whole pixels then widen it to y 12, height 26.
QRectF proportionalRect(const QSizeF& imageSize, const QRectF& rect, bool scaleUp) {
  if (imageSize.isEmpty() || rect.isEmpty()) return {};
  const float imageRatio = float(imageSize.width()) / float(imageSize.height());
  const float rectRatio = float(rect.width()) / float(rect.height());
  double width;
  double height;
  if (imageRatio > rectRatio) {
    width = rect.width();
    height = width / imageRatio;
  } else {
    height = rect.height();
    width = height * imageRatio;
  }
  // Both sides are cut back together, since they keep the image's proportions: a 20 x 10 image in
  // 100 x 100 first becomes 100 x 50, then 20 x 10 again.
  if (!scaleUp) {
    width = std::min(width, imageSize.width());
    height = std::min(height, imageSize.height());
  }
  return integralRect(
      QRectF(rect.x() + (rect.width() - width) / 2, rect.y() + (rect.height() - height) / 2, width, height));
}

void drawProportionalInRect(QPainter& painter, const QImage& image, const QRectF& rect,
                            QPainter::CompositionMode operation, bool scaleUp) {
  const QRectF target = proportionalRect(pointSize(image), rect, scaleUp);
  if (target.isEmpty()) return;
  painter.save();
  painter.setCompositionMode(operation);
  painter.setOpacity(1.0);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

QImage imageWithAlpha(const QImage& image, double alpha) {
  QImage faded = blankLike(image);
  QPainter painter(&faded);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setOpacity(alpha);
  painter.drawImage(QPointF(0, 0), image);
  return faded;
}

QImage imageWithColor(const QImage& image, const QColor& colour, const QString& imageName) {
  // The pixels are not part of the key, so one name must stand for one image; another image of the
  // same name and size would get the first one's tint.
  const QString tintKey = colorKey(colour) + QLatin1Char('-') + sizeText(pointSize(image));
  SFColorImageCache& cache = SFColorImageCache::sharedCache();
  if (!imageName.isEmpty()) {
    if (std::optional<QImage> cached = cache.image(imageName, tintKey)) return *cached;
  }
  QImage tinted = blankLike(image);
  {
    // The painter must end with this block, before the image is cached and returned.
    QPainter painter(&tinted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The fill comes first because it is the destination that the image then trims. A translucent
    // colour lets the image's own colours show through in part.
    painter.fillRect(QRectF(QPointF(0, 0), pointSize(image)), colour);
    // Keeps the fill where the image is opaque, with the image's alpha.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    painter.drawImage(QPointF(0, 0), image);
  }
  if (!imageName.isEmpty()) cache.insert(imageName, tintKey, tinted);
  return tinted;
}

// With an image 30 wide, caps of 12 and a target 50 wide, the middle is 6 and the span 26: four
// copies fill 24, a cut one the remaining 2, and the right cap starts at 38. In a target narrower
// than both caps they overlap, the right one drawn last.
std::vector<ImageSlice> threeSliceParts(const QSizeF& imageSize, const QRectF& rect, double capWidth) {
  const float cap = float(capWidth);
  const float imageWidth = float(imageSize.width());
  const float imageHeight = float(imageSize.height());
  const float x = float(rect.x());
  const float y = float(rect.y());
  const float width = float(rect.width());
  const float height = float(rect.height());
  std::vector<ImageSlice> parts;
  parts.push_back({QRectF(0, 0, cap, imageHeight), QRectF(x, y, cap, height)});
  // An image no wider than its two caps has no middle to repeat; the gap between the caps stays
  // empty rather than being tiled with nothing forever.
  const float middle = imageWidth - 2 * cap;
  const float span = width - 2 * cap;
  if (middle > 0 && span > 0) {
    const int copies = int(span / middle);
    float position = x + cap;
    for (int copy = 0; copy < copies; ++copy, position += middle) {
      parts.push_back({QRectF(cap, 0, middle, imageHeight), QRectF(position, y, middle, height)});
    }
    const float rest = span - float(copies) * middle;
    if (rest > 0) parts.push_back({QRectF(cap, 0, rest, imageHeight), QRectF(position, y, rest, height)});
  }
  parts.push_back({QRectF(imageWidth - cap, 0, cap, imageHeight), QRectF(x + width - cap, y, cap, height)});
  return parts;
}

void drawTiledInRect(QPainter& painter, const QImage& image, const QRectF& rect, double capWidth) {
  const double ratio = image.devicePixelRatio();
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(1.0);
  for (const ImageSlice& part : threeSliceParts(pointSize(image), rect, capWidth)) {
    // drawImage takes its source rectangle in image pixels, so at ratio 2 a cap of 12 reads 24
    // pixels.
    const QRectF source(part.source.topLeft() * ratio, part.source.size() * ratio);
    painter.drawImage(part.target, image, source);
  }
  painter.restore();
}

}  // namespace qd
