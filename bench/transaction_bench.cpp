// Encoding and decoding of transaction files, and the streamed file checksum: a first sync
// of a large library reads thousands of files of this kind.

#include "sync/asset_url.h"
#include "sync/transaction.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Makes count records of the same shape that differ only in the number in _id and title, so
// encoded size grows nearly linearly with count.
qd::ValueArray documentChanges(int count) {
  qd::ValueArray changes;
  for (int i = 0; i < count; ++i) {
    changes.push_back(qd::Value{{"_id", QStringLiteral("doc%1").arg(i)},
                                {"_type", "doc"},
                                {"_v", 3},
                                {"gross", qd::Decimal::parse(u"1234.56")},
                                {"title", QStringLiteral("Invoice %1 from a supplier").arg(i)},
                                {"tagsJson", "{\"t1\":true}"}});
  }
  return changes;
}

// The records are built before the loop, so only encoding is timed. Items are records, not files:
// 50 iterations at Arg(100) count as 5000, which makes the rates of the three sizes comparable.
void BM_EncodeTransaction(benchmark::State& state) {
  const qd::ValueArray changes = documentChanges(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qd::encodeTransaction(changes, 1700000000));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeTransaction)->Arg(1)->Arg(100)->Arg(10000);

void BM_DecodeTransaction(benchmark::State& state) {
  const QByteArray file = qd::encodeTransaction(documentChanges(static_cast<int>(state.range(0))), 1700000000);
  for (auto _ : state) benchmark::DoNotOptimize(qd::decodeTransaction(file));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Throughput is counted in bytes of the encoded file, not of the decoded values.
  state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_DecodeTransaction)->Arg(1)->Arg(100)->Arg(10000);

void BM_AssetChecksumOfFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scan.pdf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the sample file");
  file.write(QByteArray(state.range(0), 'x'));
  // Closing flushes QFile's buffer, so the checksum, which opens the file by its path, finds all
  // the bytes.
  file.close();
  for (auto _ : state) benchmark::DoNotOptimize(qd::assetChecksum(QUrl::fromLocalFile(path)));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssetChecksumOfFile)->Arg(64 * 1024)->Arg(32 * 1024 * 1024);

}  // namespace

// The stock main creates no Qt application object. A benchmark added here that needs an event loop
// or fonts would need a main of its own.
BENCHMARK_MAIN();
