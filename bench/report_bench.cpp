// A report of 1 000 rows laid out, assembled and saved as a PDF through the print kit, as
// the report window and command do (target: under 5 s). Runs on the offscreen platform.

#include "export/printkit/print_document.h"
#include "export/report_document.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace qd {
namespace {

constexpr int kRows = 1000;

// Column ids tie the section together: each id names a column and is the key of its header text
// and of its cell in the row maps. A new column needs its id here and a value under the same key
// in the rows.
std::shared_ptr<VXPrintDocumentSectionDefault> reportSection() {
  const QFont font = reportBaseFont();
  const QStringList ids{"date", "title", "category", "note", "taxNorm", "netNorm", "amount"};
  PrintColumns columns;
  PrintValues headers{{"type", "header"}};
  for (const QString& id : ids) {
    PrintColumnPtr column = makeReportColumn(id, font);
    // Four columns are set to 70 points, 280 of the 535 left between the side margins (595 - 20 -
    // 40).
    if (id == "date" || id.endsWith("Norm") || id == "amount") column->width = 70;
    columns.push_back(column);
    headers.insert(id, id.toUpper());
  }
  QList<PrintValues> rows;
  // Days cycle through 1 to 28, so row 27 has day 28 and row 28 starts again at 1. Every fifth row
  // carries a long note, 200 in all; the others have a null string.
  for (int i = 0; i < kRows; ++i)
    rows.append(PrintValues{{"date", QStringLiteral("%1.03.24").arg(1 + i % 28)},
                            {"title", QStringLiteral("Invoice %1 of the supplier").arg(i)},
                            {"category", QStringLiteral("Category %1").arg(i % 20)},
                            {"note", i % 5 == 0 ? QStringLiteral("Delivery of parts, order %1, second line of notes").arg(i)
                                                : QString()},
                            {"taxNorm", "19.00"}, {"netNorm", "100.00"}, {"amount", "119.00"}});
  // The total is written out by hand: 1000 rows of 119.00. Changing kRows or the amount means
  // changing it too.
  rows.append(PrintValues{{"summary", true}, {"amount", "119,000.00"}});
  auto section = std::make_shared<VXPrintDocumentSectionDefault>();
  section->baseFont = font;
  section->titleString = "Quartal 1";
  section->headers = headers;
  section->values = rows;
  section->setColumnMargins(PrintMargins::all(5));
  section->setColumns(columns);
  section->pageMargins = PrintMargins::withTopRightBottomLeft(20, 20, 40, 40);
  section->pageSize = QSizeF(595, 842);
  return section;
}

void BM_ReportToPdf(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) {
    PrintDocument document;
    document.setSections({reportSection()});
    QEventLoop loop;
    QObject::connect(&document, &PrintDocument::operationsFinished, &loop, &QEventLoop::quit);
    document.writeToFile(dir.filePath("report.pdf"));
    // Blocks until operationsFinished quits the loop. The signal has to arrive while the loop is
    // running, since quit() has no effect before exec().
    loop.exec();
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qd

// The platform variable must be set before QApplication is constructed, because that is when Qt
// loads its platform plugin.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
