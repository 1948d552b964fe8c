// Applying another device's changes to a library at scale: 10 000 change records from one
// remote device, in 100 transaction files, reach a store of 100 000 documents through one
// sync run (read, verify, apply key by key in a child context, save into the store, record
// the status). Seven in ten records change documents already stored, the rest are new.
//
// The store is built once; every iteration starts from a copy of it with nothing applied.
// The figure to watch is records_per_second.

#include "foundation/uid.h"
#include "model/base_schema.h"
#include "model/document_schema.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"
#include "platform/store/fetch_request.h"
#include "platform/store/predicate.h"
#include "sync/sync_data_observer.h"
#include "sync/sync_operation.h"
#include "sync/sync_status.h"
#include "sync/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

namespace qd {
namespace {

constexpr int kDocuments = 100000;
constexpr int kRecords = 10000;
constexpr int kRecordsPerFile = 100;
constexpr int kUpdates = kRecords * 7 / 10;  // of stored documents, each a different one
constexpr int kBatch = 5000;
const QString kRemoteClient = QStringLiteral("remoteclient00000000000000");

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString templateStorePath() { return folder().filePath(QStringLiteral("template.sqlite")); }
QUrl packageUrl() {
  return QUrl::fromLocalFile(folder().filePath(QStringLiteral("Books.ledra")) + QLatin1Char('/'));
}

QString documentUid(int index) { return QStringLiteral("doc%1").arg(index, 23, 10, QLatin1Char('0')); }

void buildStore() {
  auto context = createManagedObjectContext(templateStorePath());
  const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
  for (int i = 0; i < kDocuments; ++i) {
    RecordPtr document = context->insertNewObject(DocumentSchema::kEntityName);
    document->setKVOPrimitiveValue(QStringLiteral("uid"), documentUid(i));
    document->setKVOPrimitiveValue(QStringLiteral("title"), QStringLiteral("Document %1").arg(i));
    document->setKVOPrimitiveValue(QStringLiteral("date"), start.addSecs(int64_t(i) * 600));
    document->setKVOPrimitiveValue(QStringLiteral("gross"), Decimal::fromParts(i * 37 % 100000, -2));
    if ((i + 1) % kBatch == 0) {
      qySaveAndHandleError(*context);
      context->undoManager()->removeAllActions();
    }
  }
}

// Updates spread over the stored documents, then new documents.
void writeRemoteFiles() {
  const QString transactions = folder().filePath(QStringLiteral("Books.ledra/transactions/"));
  const QUrl clientFolder = QUrl::fromLocalFile(transactions + kRemoteClient + '/');
  ValueArray changes;
  int64_t index = 0;
  for (int i = 0; i < kRecords; ++i) {
    const bool update = i < kUpdates;
    // 7919 is prime to the document count, so the updates reach distinct documents.
    const int document = update ? int(int64_t(i) * 7919 % kDocuments) : kDocuments + i;
    const QString uid = documentUid(document);
    changes.push_back(Value{{"_id", uid},
                            {"_type", "doc"},
                            {"_v", 2},
                            {"title", QStringLiteral("Invoice %1 from a supplier").arg(i)},
                            {"gross", Decimal::fromParts(i * 13 % 100000, -2)},
                            {"archived", i % 9 == 0}});
    if (changes.size() == size_t(kRecordsPerFile)) {
      const QUrl url = numberedFolderURL(clientFolder, index++, false, QStringLiteral(".dat"));
      QFile file(url.toLocalFile());
      if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(url.toLocalFile()));
      file.write(encodeTransaction(changes, 1780000000));
      changes.clear();
    }
  }
}

void prepare() {
  static const bool prepared = [] {
    registerSchemaClasses();
    buildStore();
    writeRemoteFiles();
    return true;
  }();
  (void)prepared;
}

// A device over a fresh copy of the store that has applied nothing yet.
struct Device {
  explicit Device(int round) {
    const QString local = folder().filePath(QStringLiteral("device%1").arg(round));
    QDir().mkpath(local);
    const QString store = local + QStringLiteral("/database-5.sqlite");
    QFile::copy(templateStorePath(), store);
    const QUrl statusUrl = QUrl::fromLocalFile(local + QStringLiteral("/status-5.json"));
    moc = createManagedObjectContext(store);
    SyncObserverSetup setup{packageUrl(), QStringLiteral("WORKSPACE"), newSyncStatus(statusUrl, packageUrl()),
                            statusUrl,    QStringLiteral(".dat"),      false};
    observer = std::make_unique<SyncDataObserverCRDT>(std::move(setup), *moc, queue);
    observer->addObservers();
  }
  ~Device() { observer->removeObservers(); }

  // One run on the sync queue while this (main) thread serves the save, sleeping while
  // there is nothing to serve; the run wakes it when it ends.
  std::optional<RemoteApplyOutcome> sync() {
    std::atomic<bool> done = false;
    std::optional<RemoteApplyOutcome> outcome;
    observer->syncQueue().async([&] {
      outcome = performSyncRun(*observer, nullptr);
      done = true;
      postToMain([] {});
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return outcome;
  }

  // The store holds the new documents and the last title each update carried.
  bool holdsEveryRecord() {
    if (moc->hasChanges()) return false;
    if (moc->count(FetchRequest(DocumentSchema::kEntityName), nullptr) != kDocuments + kRecords - kUpdates)
      return false;
    FetchRequest request(DocumentSchema::kEntityName);
    request.predicate = Predicate::compare(QStringLiteral("title"), ComparisonOperator::BeginsWith,
                                           QStringLiteral("Invoice "));
    return moc->count(request, nullptr) == kRecords;
  }

  std::unique_ptr<ObjectContext> moc;
  SerialQueue queue{QStringLiteral("write")};
  std::unique_ptr<SyncDataObserverCRDT> observer;
};

void applyRemoteRecords(benchmark::State& state) {
  prepare();
  // Across repetitions too: a device folder made before holds a store that has applied everything.
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<Device>(round++);
    state.ResumeTiming();
    const auto outcome = device->sync();
    state.PauseTiming();
    if (!outcome || outcome->filesApplied != kRecords / kRecordsPerFile || !device->holdsEveryRecord())
      state.SkipWithError("the run did not apply and store every record");
    device.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = kRecords;
  state.counters["records_per_second"] =
      benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(applyRemoteRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace qd
