// Text recognition of an A4 letter scanned at 300 dpi: the engine (warm, as during an
// import) against the tesseract command on the same image, process start and data loading
// included; and 8 pages recognised side by side against the same 8 one after the other.
// Run without OMP_THREAD_LIMIT: the engine keeps Tesseract's own threads off by itself, and
// the command is given OMP_THREAD_LIMIT=1, so this compares like with like.

#include "platform/ocr/text_recognizer.h"

#include <QFontDatabase>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr double kDpi = 300;

// About 250 words: a typical letter or invoice page, not a dense contract.
QImage a4Letter(int variant) {
  QImage page(QSize(2480, 3508), QImage::Format_Grayscale8);
  page.fill(Qt::white);
  int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
  font.setPixelSize(42);  // 10 pt at 300 dpi
  QPainter painter(&page);
  painter.setFont(font);
  for (int line = 0; line < 36; ++line) {
    painter.drawText(QPointF(236, 400 + line * 75),
                     QStringLiteral("Position %1-%2 Lieferung vom 12.03.2024 Menge 3 Preis 1.234,56 €")
                         .arg(variant)
                         .arg(line));
  }
  return page;
}

const qd::OcrSettings& germanSettings() {
  static const qd::OcrSettings settings{QStringLiteral("deu"), qd::OcrLevel::Fast, false};
  return settings;
}

void BM_EngineOneA4Page(benchmark::State& state) {
  QImage page = a4Letter(0);
  qd::TextRecognizer::recognize(page, kDpi, germanSettings());  // loads the data, as the first page of a run does
  for (auto _ : state) {
    std::optional<qd::OcrResult> result = qd::TextRecognizer::recognize(page, kDpi, germanSettings());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_EngineOneA4Page)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TesseractCommandOneA4Page(benchmark::State& state) {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("page.png"));
  a4Letter(0).save(path);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
  for (auto _ : state) {
    QProcess tesseract;
    tesseract.setProcessEnvironment(environment);
    tesseract.start(QStringLiteral("tesseract"),
                    {path, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("deu"), QStringLiteral("--dpi"),
                     QStringLiteral("300"), QStringLiteral("tsv")});
    tesseract.waitForFinished(60000);
    benchmark::DoNotOptimize(tesseract.readAllStandardOutput());
  }
}
BENCHMARK(BM_TesseractCommandOneA4Page)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<qd::TextRecognizer::Page> eightPages() {
  std::vector<qd::TextRecognizer::Page> pages;
  for (int i = 0; i < 8; ++i) pages.push_back({a4Letter(i), kDpi});
  return pages;
}

void BM_EightPagesOneAfterTheOther(benchmark::State& state) {
  std::vector<qd::TextRecognizer::Page> pages = eightPages();
  qd::TextRecognizer::recognize(pages[0].image, kDpi, germanSettings());
  for (auto _ : state) {
    for (const qd::TextRecognizer::Page& page : pages) {
      benchmark::DoNotOptimize(qd::TextRecognizer::recognize(page.image, page.dpi, germanSettings()));
    }
  }
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_EightPagesOneAfterTheOther)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EightPagesSideBySide(benchmark::State& state) {
  std::vector<qd::TextRecognizer::Page> pages = eightPages();
  qd::TextRecognizer::recognizeAll(pages, germanSettings());  // every pool thread loads its engine once
  for (auto _ : state) benchmark::DoNotOptimize(qd::TextRecognizer::recognizeAll(pages, germanSettings()));
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_EightPagesSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
