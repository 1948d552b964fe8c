// The spreadsheet export of 10 000 documents (target: under 3 s), on one sheet and on one
// sheet per category, with the default columns and two tax rates.

#include "export/xlsx_export.h"
#include "library/library_document_services.h"
#include "model/currency.h"
#include "model/document_tags.h"
#include "model/tax_details.h"
#include "platform/store/context_operations.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace qd {
namespace {

constexpr int kDocuments = 10000;

// Documents of one store with dates, notes, a category of 20, a contact of 200, two tax lines
// and a tag; read back from the reopened store as an export reads them.
const std::vector<std::shared_ptr<DocumentSchema>>& documents() {
  static QTemporaryDir dir;
  static std::unique_ptr<ObjectContext> context;
  static std::vector<std::shared_ptr<DocumentSchema>> all = [] {
    installLibraryDocumentServices();
    setDefaultCurrencyCode("EUR");
    const QString path = dir.filePath("Library.sqlite");
    {
      auto writer = createManagedObjectContext(path);
      for (int i = 0; i < kDocuments; ++i) {
        auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*writer);
        document->setValue("title", QString("Invoice %1").arg(i));
        document->setValue("name", QString("RE-%1").arg(i, 6, 10, QChar('0')));
        document->setValue("notes", QString("Delivery of parts, order %1").arg(i * 7));
        document->setValue("date", QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(12, 0)));
        document->setValue("gross", Decimal::fromParts(10000 + i % 977 * 100 + 19, -2));
        document->setValue("currencyCode", QString("EUR"));
        document->setValue("credit", i % 3 == 0);
        qySetTaxDetailWithPercent(*document, 19, Decimal::fromParts(1597, -2));
        qySetTaxDetailWithPercent(*document, 7, Decimal::fromParts(238, -2));
        qyTaxUpdateSum(*document);
        qyTagsSetByString(*document, {QString("Tag %1").arg(i % 40)});
        document->setValue("category",
                           document->qyAssignByTitleWithEntityName("CategorySchema", QString("Category %1").arg(i % 20),
                                                                   std::nullopt)->uid());
        document->setValue("contact",
                           document->qyAssignByTitleWithEntityName("ContactSchema", QString("Supplier %1").arg(i % 200),
                                                                   std::nullopt)->uid());
        if (i % 2000 == 1999) qySaveAndHandleError(*writer);
      }
      qySaveAndHandleError(*writer);
    }
    context = createManagedObjectContext(path);
    StoreError error;
    std::vector<std::shared_ptr<DocumentSchema>> fetched;
    for (const RecordPtr& record : context->execute(FetchRequest(DocumentSchema::kEntityName), &error)
                                       .value_or(std::vector<RecordPtr>{}))
      fetched.push_back(std::static_pointer_cast<DocumentSchema>(record));
    return fetched;
  }();
  return all;
}

void xlsxExport(benchmark::State& state) {
  const auto& all = documents();
  const ExportLibrary library{"EUR", {7, 19}};
  const TableExport table{library, exportColumnCatalogue(library), true};
  const auto grouping = static_cast<XlsGrouping>(state.range(0));
  QTemporaryDir out;
  for (auto _ : state) {
    if (std::optional<QString> failure = exportXLSForPositions(all, out.filePath("Books.xlsx"), grouping, table))
      state.SkipWithError(failure->toUtf8().constData());
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(xlsxExport)->Arg(static_cast<int>(XlsGrouping::kNone))->Arg(static_cast<int>(XlsGrouping::kCategory))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd
