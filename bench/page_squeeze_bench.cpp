// Optimising the pages of a 10-page 300 dpi A4 scan with each squeeze preset: the time to
// produce the squeezed pages and write the PDF, and the written size against the same
// scan written without squeezing.

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QRandomGenerator>

#include "pdf/smart_pdf_document_manager.h"

namespace {

constexpr int kPages = 10;
constexpr double kA4Width = 595, kA4Height = 842;

// A scanned page: slightly grey paper with sensor noise, lines of dark text-like marks.
qd::SmartImage scannedPage(int number) {
  // At 72 points to the inch, 595 x 842 points become 2479 x 3508 pixels; the cast drops the
  // fractions.
  QImage bitmap(static_cast<int>(kA4Width * 300 / 72), static_cast<int>(kA4Height * 300 / 72),
                QImage::Format_RGB32);
  // Seeded with the page number, so the pages differ from each other but come out the same in
  // every run, which keeps the written sizes comparable.
  QRandomGenerator random(static_cast<quint32>(number));
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
    for (int x = 0; x < bitmap.width(); ++x) {
      // Gives 236 to 247; blue is set 3 lower, so the paper has a faint yellow tint.
      int level = 236 + static_cast<int>(random.bounded(12));
      row[x] = qRgb(level, level, level - 3);
    }
  }
  QPainter painter(&bitmap);
  for (int y = 300; y < bitmap.height() - 300; y += 70) {
    // Marks start 30 to 69 pixels apart and are 18 to 47 wide, so some run together and others
    // leave gaps.
    for (int x = 250; x < bitmap.width() - 400; x += 30 + static_cast<int>(random.bounded(40))) {
      painter.fillRect(x, y, 18 + static_cast<int>(random.bounded(30)), 34, QColor(35, 35, 45));
    }
  }
  return qd::SmartImage(bitmap, QSizeF(kA4Width, kA4Height));
}

// Drawn on the first call and then shared, so every preset squeezes the same pixels.
const std::vector<qd::SmartImage>& scan() {
  static const std::vector<qd::SmartImage> pages = [] {
    std::vector<qd::SmartImage> result;
    for (int i = 0; i < kPages; ++i) result.push_back(scannedPage(i));
    return result;
  }();
  return pages;
}

// Builds a new document on each call; a null squeeze gives the baseline, and 0 means that no PDF
// data came back.
int64_t writtenSize(const std::shared_ptr<qd::SmartPDFSqueezeMode>& squeeze) {
  qd::SmartPDFDocumentManagerGeneric manager;
  for (const qd::SmartImage& image : scan()) {
    qd::SmartPDFPageMeta meta;
    meta.originalImage = image;
    meta.squeeze = squeeze;
    manager.append(manager.makePage(meta));
  }
  std::optional<QByteArray> bytes = manager.dataRepresentation();
  return bytes ? bytes->size() : 0;
}

void BM_SqueezeScan(benchmark::State& state, const char* preset) {
  std::shared_ptr<qd::SmartPDFSqueezeMode> squeeze = qd::SmartPDFSqueezeMode::preset(preset);
  // Computed once for all presets. It also draws the scan before the loop starts, which keeps that
  // work out of the measured time.
  static const int64_t unsqueezed = writtenSize(nullptr);
  int64_t size = 0;
  for (auto _ : state) size = writtenSize(squeeze);
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["unsqueezed_bytes"] = static_cast<double>(unsqueezed);
  // Below 1 the preset saved space: 0.25 is a quarter of the unsqueezed size.
  state.counters["size_ratio"] = static_cast<double>(size) / static_cast<double>(unsqueezed);
}

BENCHMARK_CAPTURE(BM_SqueezeScan, strong, "strong")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_SqueezeScan, medium, "medium")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_SqueezeScan, low, "low")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
