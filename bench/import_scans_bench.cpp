// Importing 16 scanned PDFs of five A4 pages at 300 dpi at once, as a drop of a scanner's
// folder: the time, the imports the machine runs side by side, and the process's peak
// memory. The peak is the process's own high-water mark: run one benchmark per process.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "bench_import.h"
#include "import/module/import_concurrency.h"
#include "pdf/smart_image.h"
#include "pdf/smart_pdf_page.h"
#include "platform/pdfkit/pdf_document.h"
#include "platform/pdfkit/pdf_page.h"

namespace {

constexpr int kScans = 16;
constexpr int kPagesPerScan = 5;

// A page as a scanner gives it: grey pixels, about 30 lines of print, no text layer.
QImage scannedPage(int scan, int page) {
  QImage image(2480, 3508, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(42);
  painter.setFont(font);
  for (int line = 0; line < 30; ++line) {
    painter.drawText(
        QPointF(236, 400 + line * 90),
        QStringLiteral("Lieferschein %1 Seite %2 Position %3 Menge 4 Preis 12,50 EUR").arg(scan).arg(page).arg(line));
  }
  return image;
}

QByteArray scannedPdf(int scan) {
  std::shared_ptr<qd::PdfDocument> document = qd::PdfDocument::create();
  for (int page = 0; page < kPagesPerScan; ++page) {
    QImage image = scannedPage(scan, page);
    std::shared_ptr<qd::SmartPDFPage> imagePage =
        qd::SmartPDFPage::fromImage(qd::SmartImage(image, QSizeF(image.size()) * 72 / 300));
    document->insertCopyOfPage(imagePage->pdfPage(), page);
  }
  return document->write().value_or(QByteArray());
}

void BM_ImportSixteenFivePageScans(benchmark::State& state) {
  QTemporaryDir dir;
  std::vector<qd::ImportItem> items;
  for (int scan = 0; scan < kScans; ++scan) {
    const QString path = dir.filePath(QStringLiteral("scan-%1.pdf").arg(scan));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(scannedPdf(scan));
    items.emplace_back(path);
  }
  qd::bench::importIntoNewLibraries(state, items);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
  state.counters["side_by_side"] = qd::importsSideBySide();
}
BENCHMARK(BM_ImportSixteenFivePageScans)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
