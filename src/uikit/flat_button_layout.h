// Where FlatButton puts its icon and title, by the position of its image.
//
// Coordinates are from the button's top-left corner, y downwards. The gaps share the room left
// beside (or above and below) icon and title in three: Gh = nearest((Bw − (Iw + Tw)) / 3),
// Gv = nearest((Bh − (Ih + Th)) / 3), nearest rounding halves away from zero.
//
//   image left    icon (Gh, mid)                 title (Bw − Tw − 6, mid)
//   image right   icon (Bw − Iw − Gh, mid)       title (2, mid)
//   image below   icon (centre, Bh − Gv − Ih)    title (centre, 2)
//   image above   icon (centre, Gv)              title (centre, Bh − Th − 2)
//   otherwise     icon where it was              title centred both ways
//
// where mid and centre are the nearest whole positions that centre the item.

#ifndef QUILLDESK_UIKIT_FLAT_BUTTON_LAYOUT_H_
#define QUILLDESK_UIKIT_FLAT_BUTTON_LAYOUT_H_

#include <QPointF>
#include <QSizeF>

namespace qd {

enum class ImagePosition {
  NoImage,
  ImageOnly,
  ImageLeft,
  ImageRight,
  ImageBelow,
  ImageAbove,
  ImageOverlaps,
  ImageLeading,
  ImageTrailing,
};

struct FlatButtonPlacement {
  QPointF icon;
  QPointF title;
};

FlatButtonPlacement flatButtonPlacement(ImagePosition position, const QSizeF& bounds, const QSizeF& icon,
                                        const QPointF& iconOrigin, const QSizeF& title);

}  // namespace qd

#endif  // QUILLDESK_UIKIT_FLAT_BUTTON_LAYOUT_H_
