/*
 * Encodes and turns bitmaps that carry a size in points. The lossy encodings first map the quality
 * to Qt's scale and flatten transparency, then share one encoder function with PNG, which logs a
 * failure and gives no data. Rotation makes a new image from the turned pixels and the matching
 * point size.
 */
#include "pdf/smart_image.h"

#include "foundation/logger.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace qd {

namespace {

std::optional<QByteArray> encode(const QImage& image, const char* format, int quality) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // A negative quality, as PNG passes, leaves the writer's default in place.
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) {
    LumoLogger::log().warn(QStringLiteral("Cannot encode image as %1: %2")
                               .arg(QString::fromLatin1(format), writer.errorString()));
    return std::nullopt;
  }
  return data;
}

// Lossy formats without alpha get transparent areas on white, as a printed page has them.
QImage onWhite(const QImage& image) {
  if (!image.hasAlphaChannel()) return image;
  QImage flat(image.size(), QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, so the white must be laid down before the image is
  // drawn over it.
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  return flat;
}

// Qt's quality scale is 0...100.
int qtQuality(double quality) {
  // Negated so that NaN fails the test and is logged too.
  if (!(quality > 0 && quality <= 1)) {
    LumoLogger::log().warn(QStringLiteral("Only values between >0 and <=1 allowed, received %1").arg(quality));
  }
  // NaN would pass through the clamp, and lround has no defined result for it. Other values are
  // clamped: 0.75 gives 75, 1.7 gives 100 and -1 gives 0.
  if (std::isnan(quality)) return 0;
  return static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
}

}  // namespace

double SmartImage::smartDPI() const {
  if (!hasBitmap() || pointSize_.width() <= 0) return 72;
  // 1240 pixels over 595 points give 150.05, rounded to 150.
  return std::round(bitmap_.width() * 72.0 / pointSize_.width());
}

std::optional<QByteArray> SmartImage::smartDataForPNG() const {
  if (!hasBitmap()) return std::nullopt;
  return encode(bitmap_, "png", -1);
}

std::optional<QByteArray> SmartImage::smartDataForJPGRepresentation(double quality) const {
  int qt = qtQuality(quality);
  if (!hasBitmap()) return std::nullopt;
  return encode(onWhite(bitmap_), "jpeg", qt);
}

std::optional<QByteArray> SmartImage::smartDataForJPG2000(double quality) const {
  int qt = qtQuality(quality);
  if (!hasBitmap()) return std::nullopt;
  // Asked beforehand so that the log names the absent encoder as the reason.
  if (!QImageWriter::supportedImageFormats().contains("jp2")) {
    LumoLogger::log().warn(QStringLiteral("No JPEG 2000 encoder is installed; the image is not encoded"));
    return std::nullopt;
  }
  return encode(onWhite(bitmap_), "jp2", qt);
}

SmartImage SmartImage::smartImageWithRotation(int degrees) const {
  // C++'s % keeps the sign of the rotation, as the quarter-turn rule wants.
  int quarterTurns = (degrees % 360) / 90;
  LumoLogger::log().trace(QStringLiteral("level %1").arg(quarterTurns));
  if (quarterTurns == 0) return *this;
  // quarterTurns lies between -3 and 3, so adding 3 gives an index from 0 to 6. The middle entry
  // stands for no turn, which has already returned. For -100 degrees the turn is -1 and index 2
  // reads "left".
  static const char* const kWords[] = {"right", "down", "left", "", "right", "down", "left"};
  static const int kOrientations[] = {6, 3, 8, 0, 6, 3, 8};  // EXIF orientations, for the log
  LumoLogger::log().trace(QString::fromLatin1(kWords[quarterTurns + 3]));
  LumoLogger::log().trace(QStringLiteral("orientation %1").arg(kOrientations[quarterTurns + 3]));
  if (!hasBitmap()) return *this;
  // Qt's y axis points down, so a positive angle turns clockwise as a page rotation does.
  QImage turned = bitmap_.transformed(QTransform().rotate(90.0 * quarterTurns));
  QSizeF size = quarterTurns % 2 == 0 ? pointSize_ : pointSize_.transposed();
  return SmartImage(std::move(turned), size);
}

}  // namespace qd
