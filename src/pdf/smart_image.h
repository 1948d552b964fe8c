// SmartImage: a bitmap together with the size in points it stands for, so that its
// resolution is its own (QImage alone assumes 96 dpi). Page renderings, thumbnails and the
// images of the optimisation are SmartImages; encoders and the quarter-turn rotation work
// on copies and leave the image unchanged. Values; any thread.

#ifndef QUILLDESK_PDF_SMART_IMAGE_H_
#define QUILLDESK_PDF_SMART_IMAGE_H_

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <optional>

namespace qd {

class SmartImage {
 public:
  SmartImage() = default;
  SmartImage(QImage bitmap, QSizeF pointSize) : bitmap_(std::move(bitmap)), pointSize_(pointSize) {}
  // One pixel per point (72 dpi).
  explicit SmartImage(QImage bitmap) : bitmap_(std::move(bitmap)), pointSize_(bitmap_.size()) {}

  // A null bitmap when the image has none (an empty image of some point size).
  const QImage& bitmap() const { return bitmap_; }
  bool hasBitmap() const { return !bitmap_.isNull(); }
  QSizeF pointSize() const { return pointSize_; }

  // Pixels wide × 72 / points wide, to the nearest whole number (halves away from zero);
  // 72 without a bitmap or without a point width.
  double smartDPI() const;

  // The encodings; none without a bitmap or when the encoder fails. JPEG and JPEG 2000
  // draw transparent areas on white and warn about a quality outside (0, 1], which is then
  // used as near as the encoder allows.
  std::optional<QByteArray> smartDataForPNG() const;
  std::optional<QByteArray> smartDataForJPGRepresentation(double quality) const;
  // Only when the installed image plugins can write JPEG 2000 (Debian's Qt 6.4 cannot):
  // otherwise none, and the reason is logged.
  std::optional<QByteArray> smartDataForJPG2000(double quality) const;

  // Turned clockwise by the rotation's quarter turns (the remainder of 360 divided by 90,
  // the fraction cut off, so 45 is no turn and -100 one to the left). The image itself
  // for no turn or without a bitmap. Width and height are exchanged for odd quarter turns,
  // of the point size too, so the resolution stays.
  SmartImage smartImageWithRotation(int degrees) const;

 private:
  QImage bitmap_;
  QSizeF pointSize_;
};

}  // namespace qd

#endif  // QUILLDESK_PDF_SMART_IMAGE_H_
