// The whole text of a generated PDF of 10 000 and of 100 000 pages, as the import reads it
// for a document's content (opening included): the time should grow with the pages, not
// with their square.

#include <benchmark/benchmark.h>

#include "import/js/javascript_features_api.h"
#include "pdf/smart_pdf_document.h"

namespace {

// One line of Helvetica per page, written byte by byte: no PDF writer keeps up with 100 000
// pages in a benchmark's setup.
QByteArray manyPagePdf(int pageCount) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  auto object = [&](const QByteArray& body) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const int firstPage = 4;  // 1 catalog, 2 page tree, 3 font; then page and content pairs
  object("<< /Type /Catalog /Pages 2 0 R >>");
  QByteArray kids;
  for (int i = 0; i < pageCount; ++i) kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
  object("<< /Type /Pages /Count " + QByteArray::number(pageCount) + " /Kids [" + kids + "] >>");
  object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pageCount; ++i) {
    object(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        QByteArray::number(firstPage + 2 * i + 1) + " 0 R >>");
    const QByteArray text = "BT /F1 12 Tf 72 770 Td (Page " + QByteArray::number(i + 1) + " of the ledger) Tj ET";
    object("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

void BM_WholeTextOfManyPages(benchmark::State& state) {
  const QByteArray pdf = manyPagePdf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<qd::SmartPDFDocument> document = qd::SmartPDFDocument::fromData(pdf);
    benchmark::DoNotOptimize(qd::wholeTextOfPDF(*document).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WholeTextOfManyPages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
