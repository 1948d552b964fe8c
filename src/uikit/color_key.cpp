/*
 * Builds a fixed-width text key from a colour, converting to RGB first so that HSV or CMYK colours
 * get the same form.
 */
#include "uikit/color_key.h"

namespace qd {

QString colorKey(const QColor& colour) {
  const QColor rgb = colour.isValid() ? colour.toRgb() : QColor::fromRgbF(0, 0, 0, 0);
  auto component = [](float value) { return static_cast<long>(double(value) * 255); };
  return QString::asprintf("#%02lx%02lx%02lx%02lx", component(rgb.redF()), component(rgb.greenF()),
                           component(rgb.blueF()), component(rgb.alphaF()));
}

}  // namespace qd
