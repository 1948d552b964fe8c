/*
 * Turns button, icon and title sizes into two top-left points: the gaps are computed first, then
 * the switch picks the arrangement, and nothing is clamped to the bounds.
 */
#include "uikit/flat_button_layout.h"

#include <cmath>

namespace qd {

FlatButtonPlacement flatButtonPlacement(ImagePosition position, const QSizeF& bounds, const QSizeF& icon,
                                        const QPointF& iconOrigin, const QSizeF& title) {
  const auto nearest = [](double x) { return std::round(x); };  // halves away from zero
  const double bw = bounds.width(), bh = bounds.height();
  const double iw = icon.width(), ih = icon.height();
  const double tw = title.width(), th = title.height();
  // With bw 100, iw 16 and tw 40 this is nearest(14.67) = 15, so a left image sits at 15 and its
  // title at 54. Content wider than the button makes the gap negative.
  const double gh = nearest((bw - (iw + tw)) / 3);
  const double gv = nearest((bh - (ih + th)) / 3);
  switch (position) {
    case ImagePosition::ImageLeft:
      return {{gh, nearest((bh - ih) / 2)}, {bw - tw - 6, nearest((bh - th) / 2)}};
    case ImagePosition::ImageRight:
      return {{bw - iw - gh, nearest((bh - ih) / 2)}, {2, nearest((bh - th) / 2)}};
    case ImagePosition::ImageBelow:
      return {{nearest((bw - iw) / 2), bh - gv - ih}, {nearest((bw - tw) / 2), 2}};
    case ImagePosition::ImageAbove:
      return {{nearest((bw - iw) / 2), gv}, {nearest((bw - tw) / 2), bh - th - 2}};
    default:
      return {iconOrigin, {nearest((bw - tw) / 2), nearest((bh - th) / 2)}};
  }
}

}  // namespace qd
