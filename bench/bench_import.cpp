#include "bench_import.h"

#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/vx_ledra_library.h"

#include <QEventLoop>
#include <QTemporaryDir>

namespace qd::bench {

void importIntoNewLibraries(benchmark::State& state, const std::vector<ImportItem>& items) {
  VXImport::registerWithLibraries();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir libraryDir;
    const QUrl url = QUrl::fromLocalFile(libraryDir.filePath(QStringLiteral("Bench.quilldesk")));
    StateCreate defaults;
    createLibraryPackage(url, defaults.currency(), defaults.taxRates());
    auto library = VXLedraLibrary::create();
    if (library->read(url)) {
      state.SkipWithError("library did not open");
      return;
    }
    auto import = VXImport::of(*library);
    import->configure();
    import->kickOffImports();
    auto session = std::make_shared<VXImportSession>();
    state.ResumeTiming();

    // A plain event loop, as the command line runs: every hop to the main thread is served at once.
    QEventLoop loop;
    import->importFiles(items, session, [&loop] { loop.quit(); });
    loop.exec();

    state.PauseTiming();
    if (session->importCount() != static_cast<int64_t>(items.size()))
      state.SkipWithError("not every item was imported");
    import->importQueue().waitUntilAllOperationsAreFinished();
    import.reset();
    library->close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}

}  // namespace qd::bench
