// The table exports of 10 000 documents with the default columns and two tax rates: the
// spreadsheet on one sheet and on one sheet per category (target: under 3 s), the CSV table
// and the JSON file (targets: under 1 s each).

#include "export/csv_export.h"
#include "export/xlsx_export.h"
#include "library/library_document_services.h"
#include "model/currency.h"
#include "model/document_tags.h"
#include "model/tax_details.h"
#include "platform/store/context_operations.h"

#include <QDateTime>
#include <QTemporaryDir>

#include "bench_stored_documents.h"

#include <benchmark/benchmark.h>

namespace qd {
namespace {

constexpr int kDocuments = 10000;

// Documents of one store with dates, notes, a category of 20, a contact of 200, two tax lines
// and a tag; read back from the reopened store as an export reads them.
const std::vector<std::shared_ptr<DocumentSchema>>& documents() {
  // Built once per process, on the first call. The benchmark library may call a benchmark function
  // several times while it settles on an iteration count, and all those calls get the same store.
  // The static also owns the temporary folder and the context, so both last as long as the
  // records.
  static const std::unique_ptr<bench::StoredDocuments> stored = [] {
    installLibraryDocumentServices();
    setDefaultCurrencyCode("EUR");
    // With a batch of 2000, the saves fall after i = 1999, 3999 and so on up to 9999.
    return bench::makeStoredDocuments(kDocuments, 2000, [](DocumentSchema& document, int i) {
      document.setValue("title", QString("Invoice %1").arg(i));
      document.setValue("name", QString("RE-%1").arg(i, 6, 10, QChar('0')));
      document.setValue("notes", QString("Delivery of parts, order %1").arg(i * 7));
      // i % 365 reaches 364 at most, so the dates run from 1 January to 30 December of the leap
      // year 2024.
      document.setValue("date", QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(12, 0)));
      // Amounts repeat every 977 documents: i = 0 gives 10019 hundredths, 100.19, and i = 976
      // gives 1076.19.
      document.setValue("gross", Decimal::fromParts(10000 + i % 977 * 100 + 19, -2));
      document.setValue("currencyCode", QString("EUR"));
      document.setValue("credit", i % 3 == 0);
      qySetTaxDetailWithPercent(document, 19, Decimal::fromParts(1597, -2));
      qySetTaxDetailWithPercent(document, 7, Decimal::fromParts(238, -2));
      qyTaxUpdateSum(document);
      qyTagsSetByString(document, {QString("Tag %1").arg(i % 40)});
      // The document stores the uid, not the record. Since 20 divides 200, a contact stays within
      // one category: i = 37 and i = 237 both get Supplier 37 and Category 17.
      document.setValue("category",
                         document.qyAssignByTitleWithEntityName("CategorySchema", QString("Category %1").arg(i % 20),
                                                                 std::nullopt)->uid());
      document.setValue("contact",
                         document.qyAssignByTitleWithEntityName("ContactSchema", QString("Supplier %1").arg(i % 200),
                                                                 std::nullopt)->uid());
    });
  }();
  return stored->documents;
}

void xlsxExport(benchmark::State& state) {
  // Fetched before the timed loop, so building the store is not counted.
  const auto& all = documents();
  const ExportLibrary library{"EUR", {7, 19}};
  const TableExport table{library, exportColumnCatalogue(library), true};
  // Arg carries plain integers, so the registration casts the enum to int and this casts it back.
  const auto grouping = static_cast<XlsGrouping>(state.range(0));
  QTemporaryDir out;
  for (auto _ : state) {
    // A returned string is the failure message; an empty optional means success.
    if (std::optional<QString> failure = exportXLSForPositions(all, out.filePath("Books.xlsx"), grouping, table))
      state.SkipWithError(failure->toUtf8().constData());
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(xlsxExport)->Arg(static_cast<int>(XlsGrouping::kNone))->Arg(static_cast<int>(XlsGrouping::kCategory))
    ->Unit(benchmark::kMillisecond);

void csvExport(benchmark::State& state) {
  const auto& all = documents();
  const ExportLibrary library{"EUR", {7, 19}};
  const TableExport table{library, exportColumnCatalogue(library), true};
  QTemporaryDir out;
  for (auto _ : state) {
    if (std::optional<QString> failure = exportCSVForPositions(all, out.filePath("Ledra.csv"), table))
      state.SkipWithError(failure->toUtf8().constData());
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(csvExport)->Unit(benchmark::kMillisecond);

// Takes no TableExport, so neither the column catalogue nor the tax rates play a part in this
// time.
void jsonExport(benchmark::State& state) {
  const auto& all = documents();
  QTemporaryDir out;
  for (auto _ : state) {
    if (std::optional<QString> failure = exportJSONForPositions(all, out.filePath("Ledra.json")))
      state.SkipWithError(failure->toUtf8().constData());
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(jsonExport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd
