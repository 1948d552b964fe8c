#include "inspector/pdfview/page_transform.h"

namespace qd {

PageTransform::PageTransform(const QRectF& mediaBox, const QRectF& cropBox, int rotation)
    : mediaHeight_(mediaBox.height()), cropBox_(cropBox), rotation_(((rotation % 360) + 360) % 360) {
  // Unturned display space first: x from the crop box's left edge, y down from its top.
  const QTransform unturned(1, 0, 0, -1, -cropBox.left(), cropBox.top() + cropBox.height());
  const double w = cropBox.width(), h = cropBox.height();
  // Then the clockwise turn, keeping the shown crop box's top-left corner at the origin.
  // QTransform(m11, m12, m21, m22, dx, dy): x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
  QTransform turn;
  switch (rotation_) {
    case 90: turn = QTransform(0, 1, -1, 0, h, 0); break;
    case 180: turn = QTransform(-1, 0, 0, -1, w, h); break;
    case 270: turn = QTransform(0, -1, 1, 0, 0, w); break;
    default: break;
  }
  pageToDisplay_ = unturned * turn;
}

PageTransform PageTransform::of(const PdfPage& page) {
  return PageTransform(page.mediaBox(), page.cropBox(), page.rotation());
}

QSizeF PageTransform::displayedSize() const {
  QSizeF size = cropBox_.size();
  if (rotation_ % 180 != 0) size.transpose();
  return size;
}

QRectF PageTransform::pageRectFromFoundBox(const QRectF& box) const {
  return QRectF(box.x(), mediaHeight_ - box.y() - box.height(), box.width(), box.height());
}

QRectF PageTransform::displayRectFromPageRect(const QRectF& rect) const {
  return pageToDisplay_.mapRect(rect);
}

QPointF PageTransform::pagePointFromDisplayPoint(const QPointF& point) const {
  return pageToDisplay_.inverted().map(point);
}

}  // namespace qd
