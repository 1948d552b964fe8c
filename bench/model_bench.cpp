// Record lookups at library scale: 100 000 documents naming 2 000 contacts. Lookups by uid
// are the commonest operation of the application (every reference, every setting); by title
// they serve the find-or-create of contacts and categories during imports.

#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "platform/store/context_operations.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace qd {
namespace {

constexpr int kDocuments = 100000;
constexpr int kContacts = 2000;

QString contactUid(int i) { return QString("contact%1").arg(i, 19, 10, QChar('0')); }
QString contactTitle(int i) { return QString("Müller & Söhne %1 GmbH").arg(i); }

// One store for all benchmarks, made on first use and reopened so that lookups read it.
ObjectContext& library() {
  static QTemporaryDir dir;
  static std::unique_ptr<ObjectContext> context = [] {
    const QString path = dir.filePath("Library.sqlite");
    {
      auto writer = createManagedObjectContext(path);
      for (int i = 0; i < kContacts; ++i) insertRecord<ContactSchema>(contactUid(i), contactTitle(i), *writer);
      for (int i = 0; i < kDocuments; ++i) {
        auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*writer);
        document->setValue("contact", contactUid(i % kContacts));
        document->setValue("gross", Decimal(i % 977));
        if (i % 5000 == 4999) qySaveAndHandleError(*writer);
      }
      qySaveAndHandleError(*writer);
    }
    return createManagedObjectContext(path);
  }();
  return *context;
}

void lookupByUid(benchmark::State& state) {
  ObjectContext& moc = library();
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(fetchRecord<ContactSchema>(contactUid(i++ % kContacts), &moc));
}
BENCHMARK(lookupByUid);

void lookupByTitleIgnoringCaseAndDiacritics(benchmark::State& state) {
  ObjectContext& moc = library();
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(fetchRecordByTitle<ContactSchema>(contactTitle(i++ % kContacts).toLower(), &moc));
}
BENCHMARK(lookupByTitleIgnoringCaseAndDiacritics);

// What a list column of contact names costs per row.
void contactTitleOfDocuments(benchmark::State& state) {
  ObjectContext& moc = library();
  FetchRequest request(DocumentSchema::kEntityName);
  request.fetchLimit = 1000;
  StoreError error;
  auto documents = moc.execute(request, &error).value_or(std::vector<RecordPtr>{});
  for (auto _ : state)
    for (const RecordPtr& document : documents)
      benchmark::DoNotOptimize(std::static_pointer_cast<DocumentSchema>(document)->qyContactTitle());
  state.SetItemsProcessed(state.iterations() * documents.size());
}
BENCHMARK(contactTitleOfDocuments)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd
