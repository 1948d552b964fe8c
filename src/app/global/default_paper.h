// The paper PDF output is laid out on when the user chose none: the default printer's page,
// else the paper of the user's region (US Letter where the region uses it, A4 elsewhere).
//
// Main thread (the printer list is asked through Qt Print Support).

#ifndef QUILLDESK_APP_GLOBAL_DEFAULT_PAPER_H_
#define QUILLDESK_APP_GLOBAL_DEFAULT_PAPER_H_

#include <QLocale>
#include <QPageSize>
#include <QRectF>

namespace qd {

// The default printer's page size when there is a printer with a valid one, else
// regionalPaperSize(locale).
QPageSize defaultPageSize(const QLocale& locale = QLocale());
// US Letter or A4, as the region's conventions say (from ICU's locale data).
QPageSize regionalPaperSize(const QLocale& locale = QLocale());
// Origin (0, 0) and the page's size in points, exact to the millimetre definition of the
// paper (A4 is 595.28 × 841.89, not Qt's rounded 595 × 842).
QRectF defaultPaperSize(const QLocale& locale = QLocale());
QSizeF exactPointSize(const QPageSize& page);

}  // namespace qd

#endif  // QUILLDESK_APP_GLOBAL_DEFAULT_PAPER_H_
