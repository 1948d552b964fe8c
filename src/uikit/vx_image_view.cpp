/*
 * Holds an image and a background style, either of which repaints when set, and picks the image to
 * draw at paint time.
 */
#include "uikit/vx_image_view.h"

#include <QAbstractItemView>
#include <QPainter>

#include "uikit/image_drawing.h"
#include "uikit/view_geometry.h"

namespace qd {

VXImageView::VXImageView(QWidget* parent) : QWidget(parent) { setAcceptDrops(false); }

void VXImageView::setImage(const QImage& image) {
  image_ = image;
  update();
}

void VXImageView::setBackgroundStyle(int style) {
  backgroundStyle_ = style;
  update();
}

QImage VXImageView::shownImage() const {
  // The search starts at the parent and climbs through all ancestors, so the view may be nested
  // deep inside a row's widget.
  const bool inRow = view::ancestorOrSelfWithClass<QAbstractItemView>(parentWidget()) != nullptr;
  if (!inRow || backgroundStyle_ == kNormal) return image_;
  return imageWithColor(image_, Qt::white, QString());
}

void VXImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  drawProportionalInRect(painter, shownImage(), QRectF(rect()));
}

}  // namespace qd
