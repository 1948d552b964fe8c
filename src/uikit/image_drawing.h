// Drawing images: proportionally into a rectangle, in three slices, faded or tinted.
//
// Sizes are in device-independent pixels (an image's size divided by its device pixel ratio).
// Main thread only (the tint cache has no lock).

#ifndef QUILLDESK_UIKIT_IMAGE_DRAWING_H_
#define QUILLDESK_UIKIT_IMAGE_DRAWING_H_

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <vector>

namespace qd {

// Where drawProportionalInRect draws: the image's proportions at the largest size that fits
// rect (not beyond the image's own size unless scaleUp), centred, widened to whole pixels. An
// empty image or rectangle gives an empty rectangle.
QRectF proportionalRect(const QSizeF& imageSize, const QRectF& rect, bool scaleUp = false);
void drawProportionalInRect(QPainter& painter, const QImage& image, const QRectF& rect,
                            QPainter::CompositionMode operation = QPainter::CompositionMode_SourceOver,
                            bool scaleUp = false);

// A new image of the same size with the image drawn into it at the given opacity.
QImage imageWithAlpha(const QImage& image, double alpha);

// The image in the colour: the colour wherever the image is opaque, with the image's
// transparency. Tints of a named image are kept in SFColorImageCache and the same image comes
// back for the same name, colour and size; an image without a name (empty) is never cached.
QImage imageWithColor(const QImage& image, const QColor& colour, const QString& imageName);

// Three-slice drawing: a left cap and a right cap of capWidth, and the middle of the image
// repeated side by side between them (the last copy cut to fit). Every part spans the whole
// height of the target.
struct ImageSlice {
  QRectF source;  // in the image
  QRectF target;  // in the painter
};
std::vector<ImageSlice> threeSliceParts(const QSizeF& imageSize, const QRectF& rect, double capWidth);
void drawTiledInRect(QPainter& painter, const QImage& image, const QRectF& rect, double capWidth = 12);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_IMAGE_DRAWING_H_
