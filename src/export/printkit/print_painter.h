// Draws one laid-out page: the preview, the assembled PDF and the printer all go through
// paint(), so what is printed is what was shown, as vectors and text, never an image of
// the page. The painter's unit must be one point (see pointTransform).

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_PAINTER_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_PAINTER_H_

#include "export/printkit/print_page.h"

#include <QPainter>

namespace qd {

// Scales the painter so one unit is one point on its device.
void usePointUnits(QPainter& painter);
void paint(QPainter& painter, const PrintPage& page);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_PAINTER_H_
