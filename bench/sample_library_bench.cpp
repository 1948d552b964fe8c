// A sample library of 250 documents made end to end, as the command does it: the script's
// records and invoice descriptions, the package written, opened, its records applied by
// the first sync round, the 250 PDFs rendered by the e-invoice script and stored, closed.
// The script's generation alone is measured beside it.

#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "import/js/javascript_fake_api.h"
#include "import/sample/sample_library.h"
#include "import/sample/sample_pdfs.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"

namespace {

qd::SampleLibraryOptions seeded() {
  qd::SampleLibraryOptions options;
  options.seed = 7;
  options.referenceDate = QDate(2024, 6, 30);
  return options;
}

void BM_SampleLibraryEndToEnd(benchmark::State& state) {
  qd::installLibrarySyncEngine();
  for (auto _ : state) {
    QTemporaryDir folder;
    const QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Sample.quilldesk/")));
    if (std::optional<QString> failure = qd::generateFakeData(url, seeded())) {
      state.SkipWithError(qPrintable(*failure));
      return;
    }
    QString failure;
    std::shared_ptr<qd::VXLedraLibrary> library = qd::openFilledSampleLibrary(url, &failure);
    if (!library) {
      state.SkipWithError(qPrintable(failure));
      return;
    }
    if (qd::sampleLibraryCounts(*library).pdfs != 250) state.SkipWithError("not every PDF was made");
    library->close();
  }
  state.SetItemsProcessed(state.iterations() * 250);
}
BENCHMARK(BM_SampleLibraryEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SampleDataScript(benchmark::State& state) {
  qd::JavascriptFakeAPI script;
  for (auto _ : state) benchmark::DoNotOptimize(script.generateFakeData(250, 7, QDate(2024, 6, 30)));
  state.SetItemsProcessed(state.iterations() * 250);
}
BENCHMARK(BM_SampleDataScript)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
