#include "bench_import.h"

#include "bench_import_library.h"

#include <QEventLoop>

namespace qd::bench {

void importIntoNewLibraries(benchmark::State& state, const std::vector<ImportItem>& items) {
  for (auto _ : state) {
    state.PauseTiming();
    auto opened = std::make_unique<ImportLibrary>();
    if (!opened->open()) {
      state.SkipWithError("library did not open");
      return;
    }
    auto session = std::make_shared<VXImportSession>();
    state.ResumeTiming();

    // A plain event loop, as the command line runs: every hop to the main thread is served at once.
    QEventLoop loop;
    opened->import->importFiles(items, session, [&loop] { loop.quit(); });
    loop.exec();

    state.PauseTiming();
    if (session->importCount() != static_cast<int64_t>(items.size())) state.SkipWithError("not every item was imported");
    opened.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}

}  // namespace qd::bench
