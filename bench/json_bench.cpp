// How fast the stable JSON writer turns a document record into its change-record line.

#include "foundation/json.h"
#include "foundation/uid.h"

#include <benchmark/benchmark.h>

namespace {

// A document record as sync writes it: 40 keys of the usual kinds.
qd::Value documentRecord() {
  qd::Value record;
  record.insert(QStringLiteral("_id"), qd::qyUUID());
  record.insert(QStringLiteral("_type"), QStringLiteral("doc"));
  record.insert(QStringLiteral("_v"), int64_t(1766300000));
  record.insert(QStringLiteral("gross"), qd::Decimal::parse(u"1234.56"));
  record.insert(QStringLiteral("tax"), qd::Decimal::parse(u"197.12"));
  record.insert(QStringLiteral("credit"), false);
  record.insert(QStringLiteral("date"), int64_t(20261221));
  record.insert(QStringLiteral("title"), QStringLiteral("Rechnung Nr. 2026-0815 Müller & Söhne GmbH"));
  record.insert(QStringLiteral("taxDetails"), qd::Value{{"19", qd::Decimal::parse(u"197.12")}});
  // Tags are an object with uids as keys. The uids are new on each call, so the bytes differ
  // between runs while their shape stays the same.
  record.insert(QStringLiteral("tags"), qd::Value{{qd::qyUUID(), true}, {qd::qyUUID(), true}});
  // The loop counts keys, not passes: ten are set above, so field0 to field29 are added to reach
  // 40. Even numbers hold integers and odd ones text, so field2 is 2 and field3 is "text value 3".
  for (int i = 0; record.size() < 40; ++i)
    record.insert(QStringLiteral("field%1").arg(i), i % 2 ? qd::Value(QStringLiteral("text value %1").arg(i)) : qd::Value(int64_t(i)));
  return record;
}

void BM_StableJSONStringOfDocumentRecord(benchmark::State& state) {
  const qd::Value record = documentRecord();
  for (auto _ : state) benchmark::DoNotOptimize(qd::stableJSONBytes(record));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StableJSONStringOfDocumentRecord);

void BM_ParseJSONOfDocumentRecord(benchmark::State& state) {
  // The text comes from the writer measured above and is made once, outside the timed loop, so
  // only parsing is counted.
  const QByteArray text = qd::stableJSONBytes(documentRecord());
  for (auto _ : state) benchmark::DoNotOptimize(qd::parseJSON(text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseJSONOfDocumentRecord);

}  // namespace

BENCHMARK_MAIN();
