// Converting an old library of 10 000 documents (each with a stored file of 2 KB, a tax value
// and a tag, beside 200 senders and 50 categories) into a new package: reading the copied
// store, copying and hashing the files, writing the one transaction file.

#include "library/migration/library_migration.h"
#include "../tests/migration/old_library_fixture.h"

#include <QDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDocuments = 10000;

const qd::testing::OldLibraryFixture& oldLibrary() {
  // Owned, so that its folder is removed at exit; its store is closed once written.
  static const std::unique_ptr<qd::testing::OldLibraryFixture> fixture = [] {
    auto made = std::make_unique<qd::testing::OldLibraryFixture>();
    made->execute(QStringLiteral("BEGIN"));
    std::vector<qlonglong> categories, senders;
    for (int i = 0; i < 50; ++i)
      categories.push_back(made->insert("CategoryEntity", {{"uid", QStringLiteral("category%1").arg(i)}, {"title", "C"}}));
    for (int i = 0; i < 200; ++i)
      senders.push_back(made->insert("SenderEntity", {{"uid", QStringLiteral("sender%1").arg(i)}, {"title", "S"}}));
    const qlonglong tag = made->insert("TagEntity", {{"uid", "tag"}, {"title", "T"}});
    const QByteArray content(2048, 'x');
    for (int i = 0; i < kDocuments; ++i) {
      const QString storageUid = QStringLiteral("storage%1").arg(i);
      made->addStoredFile(storageUid, content + QByteArray::number(i));
      const qlonglong storage = made->insert(
          "FileStorageEntity", {{"uid", storageUid}, {"uti", "com.adobe.pdf"}, {"extension", "pdf"}});
      const qlonglong file = made->insert("FileEntity", {{"storage", storage}});
      const qlonglong document = made->insert(
          "DocumentEntity", {{"uid", QStringLiteral("document%1").arg(i)}, {"title", "Invoice"}, {"gross", 119.0},
                             {"content", "Invoice text of some length"}, {"documentFile", file},
                             {"category", categories[i % categories.size()]}, {"sender", senders[i % senders.size()]}});
      made->insert("TaxValueEntity", {{"document", document}, {"percent", 19.0}, {"amount", 19.0}});
      made->link("tags", document, tag);
    }
    made->execute(QStringLiteral("COMMIT"));
    made->close();
    return made;
  }();
  return *fixture;
}

void BM_MigrateLibrary(benchmark::State& state) {
  const qd::testing::OldLibraryFixture& fixture = oldLibrary();
  int run = 0;
  for (auto _ : state) {
    const QString destination = fixture.folder() + QStringLiteral("/New%1.quilldesk").arg(run++);
    if (qd::migrateLibraryToNG(fixture.url(), QUrl::fromLocalFile(destination))) state.SkipWithError("conversion failed");
    state.PauseTiming();
    QDir(destination).removeRecursively();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_MigrateLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
