// VXPrintDocumentSectionDefault: the section of the PDF report. A title above the table on
// the first page, a bold heading row on every page, page numbers in the bottom margin,
// thin gray lines under the rows, zebra rows, a bold totals row and rows capped in height.
//
// Rows marked "type" = "header" are the heading row, rows with "summary" = true the totals.

#ifndef QUILLDESK_EXPORT_REPORT_SECTION_H_
#define QUILLDESK_EXPORT_REPORT_SECTION_H_

#include "export/printkit/print_section.h"

namespace qd {

class VXPrintDocumentSectionDefault : public PrintDocumentSection {
 public:
  static constexpr double kTitleBand = 30;
  static constexpr double kTitleFontSize = 16;
  static constexpr double kMaximumRowHeight = 160;

  QFont baseFont;
  QString titleString;
  PrintValues headers;

  PrintMargins pageMarginsForPageIndex(PrintDocument& document, int pageIndex) override;
  void didAddPageView(PrintDocument& document, PrintPage& page) override;
  void didAddRowView(PrintDocument& document, PrintRow& row) override;
  double heightForRowView(PrintDocument& document, const PrintRow& row) override;
  std::optional<PrintColumns> columnsForValues(PrintDocument& document, const PrintValues& values,
                                               const PrintPage& page) override;
  std::optional<PrintColumns> headerColumnsForPageIndex(PrintDocument& document, int pageIndex) override;
  std::optional<PrintValues> headersForPageIndex(PrintDocument& document, int pageIndex) override { return headers; }
};

}  // namespace qd

#endif  // QUILLDESK_EXPORT_REPORT_SECTION_H_
