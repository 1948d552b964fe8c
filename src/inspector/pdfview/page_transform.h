// PageTransform: the one mapping between the spaces a page of the viewer is described in.
//
//   found space    the boxes of the found content (smartFoundPage): unrotated, y downward,
//                  turned against the media box height H (y = H - bottom - height), the
//                  media box's origin kept, points
//   page space     the PDF's own: unrotated, y upward, points
//   display space  the crop box as the viewer shows it: turned by the page's rotation,
//                  origin at its top-left corner, y downward, points
//
// The viewer places a page's display space at a scale in its viewport; overlays, the
// selection, the search highlight and the hit test all go through here. A plain value.

#ifndef QUILLDESK_INSPECTOR_PDFVIEW_PAGE_TRANSFORM_H_
#define QUILLDESK_INSPECTOR_PDFVIEW_PAGE_TRANSFORM_H_

#include "platform/pdfkit/pdf_page.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace qd {

class PageTransform {
 public:
  PageTransform() = default;
  // rotation: clockwise, 0, 90, 180 or 270.
  PageTransform(const QRectF& mediaBox, const QRectF& cropBox, int rotation);
  static PageTransform of(const PdfPage& page);

  // The crop box's size as shown.
  QSizeF displayedSize() const;

  QRectF pageRectFromFoundBox(const QRectF& box) const;
  QRectF displayRectFromPageRect(const QRectF& rect) const;
  QRectF displayRectFromFoundBox(const QRectF& box) const {
    return displayRectFromPageRect(pageRectFromFoundBox(box));
  }
  QPointF pagePointFromDisplayPoint(const QPointF& point) const;

 private:
  double mediaHeight_ = 0;
  QRectF cropBox_;
  int rotation_ = 0;
  QTransform pageToDisplay_;
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_PDFVIEW_PAGE_TRANSFORM_H_
