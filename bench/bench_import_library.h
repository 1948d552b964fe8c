// A new library in a temporary folder, opened, with its import module running: what the
// import benchmarks import into.

#ifndef QUILLDESK_BENCH_BENCH_IMPORT_LIBRARY_H_
#define QUILLDESK_BENCH_BENCH_IMPORT_LIBRARY_H_

#include "import/module/vx_import.h"
#include "library/new_library/create_library.h"
#include "library/new_library/state_create.h"
#include "library/vx_ledra_library.h"

#include <QTemporaryDir>

#include <memory>

namespace qd::bench {

struct ImportLibrary {
  QTemporaryDir folder;
  std::shared_ptr<VXLedraLibrary> library;
  std::shared_ptr<VXImport> import;

  // False when the library did not open.
  bool open() {
    VXImport::registerWithLibraries();
    const QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Bench.quilldesk")));
    StateCreate defaults;
    createLibraryPackage(url, defaults.currency(), defaults.taxRates());
    library = VXLedraLibrary::create();
    if (library->read(url)) return false;
    import = VXImport::of(*library);
    import->configure();
    import->kickOffImports();
    return true;
  }

  ~ImportLibrary() {
    if (import) import->importQueue().waitUntilAllOperationsAreFinished();
    import.reset();
    if (library) library->close();
  }
};

}  // namespace qd::bench

#endif  // QUILLDESK_BENCH_BENCH_IMPORT_LIBRARY_H_
