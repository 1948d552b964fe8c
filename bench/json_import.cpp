// Part of import_bench: the JSON import of 100 000 generated documents into one library, in
// ten imports of 10 000 as the command line queues them: the time of each tenth as the
// library grows (the last within 1.3 times the first is the aim), the whole import, and the
// memory resident after it and at its peak.

#include "bench_import_library.h"
#include "generated_documents.h"

#include "model/document_schema.h"
#include "platform/kit/block_operation.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <benchmark/benchmark.h>

#include <map>

namespace qd {
namespace {

constexpr int kParts = 10;

// The documents of a generated library as document JSON objects, made once for each count.
const ValueArray& documentObjects(int count) {
  static std::map<int, ValueArray> made;
  if (!made.count(count)) made[count] = bench::generatedDocumentObjects(count);
  return made[count];
}

// A /proc/self/status figure in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const QByteArray& key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

// Queues the objects as one import session and serves the main thread until it has finished.
void importAndWait(bench::ImportLibrary& library, ValueArray objects) {
  auto session = std::make_shared<VXImportSession>();
  auto completion = std::make_shared<BlockOperation>([] {});
  session->setCompletionOperation(completion);
  library.import->addImportWithJSON(Value(std::move(objects)), session);
  session->setCompletionOperation(nullptr);
  QEventLoop loop;
  auto finished = std::make_shared<BlockOperation>([&loop] { postToMain([&loop] { loop.quit(); }); });
  finished->addDependency(completion);
  library.import->importQueue().addOperation(completion);
  library.import->importQueue().addOperation(finished);
  loop.exec();
}

void BM_ImportDocumentJSON(benchmark::State& state) {
  const ValueArray& objects = documentObjects(static_cast<int>(state.range(0)));
  const size_t part = objects.size() / kParts;
  for (auto _ : state) {
    state.PauseTiming();
    auto library = std::make_unique<bench::ImportLibrary>();
    if (!library->open()) {
      state.SkipWithError("library did not open");
      return;
    }
    state.ResumeTiming();
    std::vector<double> seconds;
    for (int i = 0; i < kParts; ++i) {
      QElapsedTimer timer;
      timer.start();
      importAndWait(*library, ValueArray(objects.begin() + i * part, objects.begin() + (i + 1) * part));
      seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    state.PauseTiming();
    const int64_t stored = qyCount(*library->library->moc(), DocumentSchema::kEntityName, std::nullopt);
    if (stored != static_cast<int64_t>(part * kParts)) state.SkipWithError("not every document was imported");
    state.counters["first_tenth_s"] = seconds.front();
    state.counters["last_tenth_s"] = seconds.back();
    state.counters["last_to_first"] = seconds.back() / seconds.front();
    state.counters["rss_after_MB"] = statusMegabytes("VmRSS");
    state.counters["rss_peak_MB"] = statusMegabytes("VmHWM");
    library.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(part * kParts));
}
BENCHMARK(BM_ImportDocumentJSON)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace qd
