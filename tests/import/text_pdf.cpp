/*
 * Builds a one-page PDF in memory. Cells become text operators in a content stream, then five
 * objects are appended while their byte offsets are noted, and the cross-reference table is
 * written from those offsets. The invoice builder only passes fixed lines to the general one.
 */
#include "text_pdf.h"

#include <vector>

namespace qd::test {

namespace {

constexpr int kColumnStops[] = {56, 330, 460};
constexpr int kTop = 780;
constexpr int kLineHeight = 16;

QByteArray escaped(const QString& text) {
  QByteArray bytes = text.toLatin1();
  // The backslash goes first, otherwise the ones added before parentheses would be doubled.
  bytes.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
  return bytes;
}

}  // namespace

QByteArray textPdf(const QStringList& lines) {
  QByteArray content;
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size() && c < 3; ++c) {
      // An empty cell still uses up its column, so "Net\t\t100.00" puts the amount at the third
      // stop, 460.
      if (cells[c].isEmpty()) continue;
      // Entry 3 lands at 780 - 3 * 16 = 732. There is no page break: entry 49 would fall at -4,
      // below the page.
      content += "BT /F1 11 Tf " + QByteArray::number(kColumnStops[c]) + ' ' +
                 QByteArray::number(kTop - i * kLineHeight) + " Td (" + escaped(cells[c]) + ") Tj ET\n";
    }
  }
  // Position gives the object number, index 0 being object 1, so reordering breaks references such
  // as "5 0 R".
  const std::vector<QByteArray> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(static_cast<int>(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(static_cast<int>(objects.size() + 1)) + "\n0000000000 65535 f \n";
  // Each entry must be exactly 20 bytes, which the padding and the space before the newline
  // ensure.
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(static_cast<int>(objects.size() + 1)) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

QByteArray invoicePdf(const QString& sender, int number) {
  return textPdf({sender,
                  QStringLiteral("12 Quay Road, Bristol BS1 4DJ"),
                  QString(),
                  QStringLiteral("INVOICE\t\tInvoice no. %1").arg(number),
                  QStringLiteral("\t\tDate: 15/03/2024"),
                  QString(),
                  QStringLiteral("Description\t\tAmount"),
                  QStringLiteral("Printer paper, 20 boxes\t\t100.00"),
                  QString(),
                  QStringLiteral("Net\t\t100.00"),
                  QStringLiteral("VAT 19%\t\t19.00"),
                  QStringLiteral("Total EUR\t\t119.00")});
}

}  // namespace qd::test
