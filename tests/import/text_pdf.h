// Small real PDFs written byte by byte: one A4 page of Helvetica text, a line per entry,
// cells separated by '\t' placed at column stops. Enough for the PDF engine to find words
// with their boxes, without a GUI application for QPdfWriter.

#ifndef QUILLDESK_TESTS_IMPORT_TEXT_PDF_H_
#define QUILLDESK_TESTS_IMPORT_TEXT_PDF_H_

#include <QByteArray>
#include <QStringList>

namespace qd::test {

QByteArray textPdf(const QStringList& lines);

// An invoice of the sender with the number, dated 15 March 2024, net 100.00, VAT 19 % 19.00,
// total 119.00 EUR.
QByteArray invoicePdf(const QString& sender = QStringLiteral("Harbour Office Supplies Ltd"), int number = 4711);

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_IMPORT_TEXT_PDF_H_
