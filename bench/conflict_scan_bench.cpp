// The look for conflict copies that every sync run makes over the whole package: with no
// copy present (the usual case) it is one walk over the package's files, so its cost grows
// with the number of stored documents.

#include "foundation/uid.h"
#include "sync/conflict_versions.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// count files numbered as two clients' transaction files and assets are.
bool fillPackage(const QString& package, int64_t count) {
  const QStringList folders = {QStringLiteral("/transactions/clientA/"), QStringLiteral("/transactions/clientB/"),
                               QStringLiteral("/assets/clientA/"), QStringLiteral("/assets/clientB/")};
  for (int64_t i = 0; i < count; ++i) {
    const QUrl folder = QUrl::fromLocalFile(package + folders[i % folders.size()]);
    QFile file(qd::numberedFolderURL(folder, i / folders.size(), false, QStringLiteral(".dat")).toLocalFile());
    if (!file.open(QIODevice::WriteOnly)) return false;
  }
  return true;
}

void BM_ConflictScanOfPackageWithoutCopies(benchmark::State& state) {
  QTemporaryDir dir;
  const QString package = dir.filePath(QStringLiteral("Books.quilldesk"));
  if (!fillPackage(package, state.range(0))) state.SkipWithError("cannot write the package");
  const QUrl packageUrl = QUrl::fromLocalFile(package);
  const QUrl quarantine = QUrl::fromLocalFile(dir.filePath(QStringLiteral("conflicts")));
  for (auto _ : state) benchmark::DoNotOptimize(qd::resolveConflictsAt(packageUrl, quarantine));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConflictScanOfPackageWithoutCopies)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
