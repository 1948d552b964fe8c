/*
 * Converts between the optional box and size fields and Qt's rectangles and sizes, giving none as
 * soon as one value is absent, and builds text items.
 */
#include "pdf/found_content.h"

namespace qd {

std::optional<QRectF> SmartFoundBox::rect() const {
  if (!x || !y || !w || !h) return std::nullopt;
  return QRectF(*x, *y, *w, *h);
}

SmartFoundBox SmartFoundBox::fromRect(const QRectF& rect, bool flip, std::optional<double> height) {
  // Flipped example: height 800, y 100 and h 20 give a top of 680.
  double top = flip ? height.value_or(0) - rect.y() - rect.height() : rect.y();
  return SmartFoundBox{rect.x(), top, rect.width(), rect.height()};
}

std::optional<QSizeF> SmartFoundSize::size() const {
  if (!w || !h) return std::nullopt;
  return QSizeF(*w, *h);
}

SmartFoundSize SmartFoundSize::fromSize(const QSizeF& size) { return SmartFoundSize{size.height(), size.width()}; }

SmartFoundItem SmartFoundItem::make(const QString& text, const SmartFoundBox& box) {
  SmartFoundItem item;
  item.text = text;
  item.box = box;
  return item;
}

}  // namespace qd
