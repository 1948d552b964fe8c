// Computed values of documents at library scale: the sums of a dashboard over 100 000
// documents, the tax lines and tags every export row and sidebar filter reads, the amount
// texts of a list column, the pasteboard records of a large drag and the document JSON of an
// export.

#include "foundation/json.h"
#include "library/library_document_services.h"
#include "model/currency.h"
#include "model/decimal_sign.h"
#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "model/pasteboard_records.h"
#include "model/tax_details.h"
#include "platform/store/context_operations.h"

#include <QTemporaryDir>

#include "bench_stored_documents.h"

#include <benchmark/benchmark.h>

namespace qd {
namespace {

constexpr int kDocuments = 100000;

// The documents of one store, half of them in a foreign currency, each with two tax lines
// and two tags; made on first use and read back from a reopened store.
const std::vector<std::shared_ptr<DocumentSchema>>& documents() {
  static const std::unique_ptr<bench::StoredDocuments> stored = [] {
    installLibraryDocumentServices();
    setDefaultCurrencyCode("EUR");
    return bench::makeStoredDocuments(kDocuments, 5000, [](DocumentSchema& document, int i) {
      document.setValue("gross", Decimal::fromParts(10000 + i % 977 * 100 + 19, -2));
      document.setValue("currencyCode", i % 2 ? QString("USD") : QString("EUR"));
      document.setValue("exchangeRate", Decimal::fromParts(92, -2));
      document.setValue("amount", Decimal::fromParts(9200 + i % 977 * 92, -2));
      qySetTaxDetailWithPercent(document, 19, Decimal::fromParts(1597, -2));
      qySetTaxDetailWithPercent(document, 7, Decimal::fromParts(238, -2));
      qyTaxUpdateSum(document);
      qySetTag(document, QString("tag%1").arg(i % 40, 23, 10, QChar('0')), true);
      qySetTag(document, QString("tag%1").arg(40 + i % 7, 23, 10, QChar('0')), true);
    });
  }();
  return stored->documents;
}

void signedAmountSumOfAllDocuments(benchmark::State& state) {
  const auto& all = documents();
  for (auto _ : state) {
    Decimal sum;
    for (const auto& document : all) sum += signedAmountNormalized(*document).value_or(Decimal());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(signedAmountSumOfAllDocuments)->Unit(benchmark::kMillisecond);

void taxSumPerRateOfAllDocuments(benchmark::State& state) {
  const auto& all = documents();
  for (auto _ : state) {
    Decimal sum;
    for (const auto& document : all) sum += taxForRate(*document, 19, true).value_or(Decimal());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(taxSumPerRateOfAllDocuments)->Unit(benchmark::kMillisecond);

void untaggedFilterOfAllDocuments(benchmark::State& state) {
  const auto& all = documents();
  for (auto _ : state) {
    int untagged = 0;
    for (const auto& document : all) untagged += qyTagsUIDList(*document).isEmpty();
    benchmark::DoNotOptimize(untagged);
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(untaggedFilterOfAllDocuments)->Unit(benchmark::kMillisecond);

// One screen of a list's amount column, foreign amounts with both currencies.
void amountTextsOfAThousandRows(benchmark::State& state) {
  const auto& all = documents();
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(grossWithAllCurrenciesString(*all[i]));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(amountTextsOfAThousandRows)->Unit(benchmark::kMillisecond);

void pasteboardRecordsOfAThousandDocuments(benchmark::State& state) {
  const auto& all = documents();
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) {
      benchmark::DoNotOptimize(stableJSONBytes(pasteboardRecordV1(*all[i])));
      benchmark::DoNotOptimize(stableJSONBytes(pasteboardRecordV2(*all[i])));
    }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(pasteboardRecordsOfAThousandDocuments)->Unit(benchmark::kMillisecond);

// A JSON export of a thousand documents, each object written as its text.
void documentJSONOfAThousandDocuments(benchmark::State& state) {
  const auto& all = documents();
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(stableJSONBytes(all[i]->toJSONObject()));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(documentJSONOfAThousandDocuments)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd
