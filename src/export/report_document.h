// What a report is made of: the stored report settings of a library, the table (columns,
// heading and rows of the chosen documents, with an optional totals row) as the report
// section, and the print document that lays it out. The report window and the report
// command both build their report here.

#ifndef QUILLDESK_EXPORT_REPORT_DOCUMENT_H_
#define QUILLDESK_EXPORT_REPORT_DOCUMENT_H_

#include "export/document_pdfs.h"
#include "export/export_columns.h"
#include "export/printkit/print_document.h"
#include "export/report_section.h"
#include "model/local_schema.h"

namespace qd {

struct ReportSettings {
  QString title;
  bool sum = false;
  bool sign = false;
  bool landscape = false;
  bool attach = false;
  bool attachFormatted = false;

  // lReportTitle, lReportSum, ... of the device's settings record; none reads as false/empty.
  static ReportSettings load(const LocalSchema& local);
  void store(LocalSchema& local, const ValueArray& columns) const;
};

// "Helvetica Neue" at 8 points, which is Liberation Sans here.
QFont reportBaseFont();

// A flexible column in the report's font.
PrintColumnPtr makeReportColumn(const QString& identifier, const QFont& baseFont);

// The rows of the documents, values made texts: amounts "#,##0.00", the exchange rate
// "#,##0.00000", dates short; with sum a last row of the signed totals.
QList<PrintValues> reportRows(const ExportDocuments& documents, const ExportLibrary& library, bool sign, bool sum);

// The report's one section on the paper (turned with landscape) for the visible columns.
std::shared_ptr<VXPrintDocumentSectionDefault> makeReportSection(const ExportDocuments& documents,
                                                                 const ExportLibrary& library,
                                                                 const ValueArray& columns,
                                                                 const ReportSettings& settings,
                                                                 const PrintPaper& paper, const QFont& baseFont);

// The stored files of the documents, in order, or their stamped copies in one new
// temporary file, joined after the report file into target. The error, when any.
std::optional<QString> joinReportAttachments(const QString& reportFile, const QString& target,
                                             const ExportDocuments& documents, bool stamped,
                                             const SettingsSchema* shared, const QSizeF& paper);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_REPORT_DOCUMENT_H_
