// Importing 200 text PDFs end to end (duplicate check, record, recognition by the feature
// script, fingerprint, stored file, saves) into a new library, against extracting their text
// with the pdftotext command, one process per file, as a baseline of reading the same PDFs.

#include "bench_import_library.h"
#include "../tests/import/text_pdf.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 200;

const QStringList& invoiceFiles(const QTemporaryDir& dir) {
  static QStringList paths;
  if (!paths.isEmpty()) return paths;
  for (int i = 0; i < kFiles; ++i) {
    const QString path = dir.filePath(QStringLiteral("invoice-%1.pdf").arg(i));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(qd::test::invoicePdf(QStringLiteral("Supplier %1 Trading Ltd").arg(i), 1000 + i));
    paths << path;
  }
  return paths;
}

QTemporaryDir& filesDir() {
  static QTemporaryDir dir;
  return dir;
}

void BM_ImportTextPdfs(benchmark::State& state) {
  const QStringList& files = invoiceFiles(filesDir());
  for (auto _ : state) {
    state.PauseTiming();
    auto opened = std::make_unique<qd::bench::ImportLibrary>();
    if (!opened->open()) {
      state.SkipWithError("library did not open");
      return;
    }
    std::vector<qd::ImportItem> items(files.begin(), files.end());
    auto session = std::make_shared<qd::VXImportSession>();
    state.ResumeTiming();

    // A plain event loop, as the command line runs: every hop to the main thread is served at once.
    QEventLoop loop;
    opened->import->importFiles(items, session, [&loop] { loop.quit(); });
    loop.exec();

    state.PauseTiming();
    if (session->importCount() != kFiles) state.SkipWithError("not every file was imported");
    opened.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ImportTextPdfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PdftotextSameFiles(benchmark::State& state) {
  const QStringList& files = invoiceFiles(filesDir());
  for (auto _ : state) {
    for (const QString& file : files) {
      QProcess process;
      process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
      process.waitForFinished();
      benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PdftotextSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
