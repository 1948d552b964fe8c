// Words of the first 3 pages of a 10-page text PDF: the engine (open the bytes, read the
// words of three pages) against pdftotext -bbox on the same file, process start included.

#include "pdf/smart_pdf_document.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds the PDF in memory by painting lines of text. Every page gets the same 60 lines apart from
// the page and line numbers, so any three pages cost about the same to read.
QByteArray tenPageTextPdf() {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dpi one painter unit is one point, so the coordinates below are points. The last
  // baseline is 40 + 59 * 12.5 = 777.5, inside the 842 points of an A4 page.
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  painter.setFont(QFont("DejaVu Sans", 10));
  for (int page = 0; page < 10; ++page) {
    // The writer starts with a page already open; calling this for page 0 too would leave a blank
    // first page.
    if (page) writer.newPage();
    for (int line = 0; line < 60; ++line) {  // about 600 words a page, a dense invoice or letter
      painter.drawText(QPointF(40, 40 + line * 12.5),
                       QStringLiteral("Item %1-%2 delivered 12.03.2024 quantity 3 price 1.234,56 EUR net total")
                           .arg(page)
                           .arg(line));
    }
  }
  // Ending the painter finishes the PDF into the buffer. It has to happen before data is returned,
  // not in the painter's destructor.
  painter.end();
  return data;
}

QByteArray& pdf() {
  static QByteArray bytes = tenPageTextPdf();
  return bytes;
}

// The directory is declared before the path, so it exists when the lambda runs, and it is removed
// at exit. The local QFile closes on leaving the lambda, which flushes the bytes before a caller
// sees the path.
QString& pdfPath() {
  static QTemporaryDir dir;
  static QString path = [] {
    QString p = dir.filePath("ten-pages.pdf");
    QFile file(p);
    file.open(QIODevice::WriteOnly);
    file.write(pdf());
    return p;
  }();
  return path;
}

void EngineWordsOfFirstThreePages(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<qd::SmartPDFDocument> document = qd::SmartPDFDocument::fromData(pdf());
    qd::SmartFoundDocument found = document->foundDocument(3);
    benchmark::DoNotOptimize(found.pages->back().items->size());
  }
}
BENCHMARK(EngineWordsOfFirstThreePages)->Unit(benchmark::kMillisecond);

// Same work as above plus toData(), so the gap between the two results is the cost of serialising.
void EngineWordsAndJsonOfFirstThreePages(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<qd::SmartPDFDocument> document = qd::SmartPDFDocument::fromData(pdf());
    benchmark::DoNotOptimize(document->foundDocument(3).toData()->size());
  }
}
BENCHMARK(EngineWordsAndJsonOfFirstThreePages)->Unit(benchmark::kMillisecond);

void PdftotextBboxOfFirstThreePages(benchmark::State& state) {
  for (auto _ : state) {
    QProcess process;
    process.start("pdftotext", {"-bbox", "-f", "1", "-l", "3", pdfPath(), "-"});
    process.waitForFinished();
    benchmark::DoNotOptimize(process.readAllStandardOutput().size());
  }
}
BENCHMARK(PdftotextBboxOfFirstThreePages)->Unit(benchmark::kMillisecond);

}  // namespace
