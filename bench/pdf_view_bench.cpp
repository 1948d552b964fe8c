// The PDF viewer against poppler's own renderer: a 50-page text PDF in a 1200 x 900 view at
// device-pixel ratio 2. Reported: the time until the first page is painted sharp, and
// until every page was while scrolling page by page, each divided by the time pdftoppm
// takes for the same pages at the same resolution; and the bitmap cache's peak bytes.

#include "../tests/pdf/test_pdfs.h"
#include "inspector/pdfview/vx_pdf_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace qd {
namespace {

constexpr double kRatio = 2.0;
constexpr int kPages = 50;

QByteArray fiftyPages() {
  std::vector<QStringList> pages;
  for (int page = 1; page <= kPages; ++page) {
    QStringList lines;
    for (int line = 1; line <= 36; ++line) {
      lines << QStringLiteral("Page %1 line %2: Rechnung 4711 vom 15.03.2024 Betrag 119,00 EUR netto 100,00").arg(page).arg(line);
    }
    pages.push_back(lines);
  }
  return test::textPdf(pages);
}

// Paints the viewport at the ratio until the visible pages are sharp; seconds.
double untilSharp(VXPDFView& view) {
  QElapsedTimer timer;
  timer.start();
  QImage image(view.viewport()->size() * kRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kRatio);
  for (;;) {
    view.viewport()->render(&image);
    if (view.visiblePagesSharp()) return timer.nsecsElapsed() / 1e9;
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
}

double pdftoppmSeconds(const QString& path, double dpi, int last) {
  QTemporaryDir out;
  QElapsedTimer timer;
  timer.start();
  QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                                 QStringLiteral("1"), QStringLiteral("-l"), QString::number(last),
                                                 QStringLiteral("-png"), path, out.filePath(QStringLiteral("p"))});
  return timer.nsecsElapsed() / 1e9;
}

void BM_ViewerAgainstPdftoppm(benchmark::State& state) {
  const QByteArray pdf = fiftyPages();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("fifty.pdf"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(pdf);
  file.close();
  for (auto _ : state) {
    VXPDFView view;
    view.resize(1200, 900);
    view.show();
    view.setDocument(pdf);
    const double first = untilSharp(view);
    double all = first;
    for (int page = 1; page < kPages; ++page) {
      view.goToPage(page);
      all += untilSharp(view);
    }
    const double dpi = 72 * view.scaleFactor() * kRatio;
    state.counters["first_page_ratio"] = first / pdftoppmSeconds(path, dpi, 1);
    state.counters["all_pages_ratio"] = all / pdftoppmSeconds(path, dpi, kPages);
    state.counters["first_page_s"] = first;
    state.counters["all_pages_s"] = all;
    state.counters["dpi"] = dpi;
    state.counters["cache_peak_MB"] = view.bitmapCache().peakBytes() / (1024.0 * 1024.0);
  }
}
BENCHMARK(BM_ViewerAgainstPdftoppm)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qd
