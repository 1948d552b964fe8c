// The one page layout: columns shared out over a page, rows built from values and
// columns, pages filled from a list of rows. Text is measured at 72 dpi, so every number
// is in points on every device. Main thread.

#ifndef QUILLDESK_EXPORT_PRINTKIT_PRINT_LAYOUT_H_
#define QUILLDESK_EXPORT_PRINTKIT_PRINT_LAYOUT_H_

#include "export/printkit/print_page.h"

namespace qd {

class PrintDocument;

// Copies of the columns for the page's inner width: the free width shared equally among
// the flexible ones (unrounded, negative when the fixed ones take it all), x the running
// total rounded down.
PrintColumns setupColumns(const PrintPage& page, const PrintColumns& columns);

// One row, sized but not placed: at least 10 points, as high as its tallest cell with margins.
PrintRow rowForValues(const PrintDocument& document, const PrintPage& page, const PrintValues& values,
                      const PrintColumns& columns, bool isHeader);

// Fills the page from rows and returns those that did not fit. The first data row of a
// page is always placed, so every page takes at least one row.
QList<PrintValues> addValues(PrintDocument& document, PrintPage& page, const QList<PrintValues>& rows);

// The height a data row of these values would have with the page's columns.
double rowHeightForValues(const PrintDocument& document, const PrintPage& page, const PrintValues& values);

// The size of text in a width, at least one line high.
double measuredTextHeight(const QString& text, const QFont& font, int alignment, double width);
// The leading lines of text that fit in height (none when not even one does).
QString fittingText(const QString& text, const QFont& font, double width, double height);
// Qt's flags of a kit text alignment, with word wrap.
int textFlags(int alignment);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_PRINTKIT_PRINT_LAYOUT_H_
