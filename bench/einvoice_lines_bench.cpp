// Rendering a UBL e-invoice of 2 000 and of 20 000 line items, as the import renders an XML
// invoice, within the time limit the import gives it: the script's time should grow with the
// lines, not with their square.

#include "../tests/einvoice/einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"

#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

namespace {

void BM_EInvoiceWithLines(benchmark::State& state) {
  const QString xml = qd::test::ublInvoiceWithLines(static_cast<int>(state.range(0)));
  if (xml.isEmpty()) {
    state.SkipWithError("the shared e-invoice fixtures are missing");
    return;
  }
  // The script refuses the main thread; the engine is made where it runs.
  for (auto _ : state) {
    const bool rendered = QtConcurrent::run([&] {
                            qd::JavascriptEInvoiceAPI api;
                            return api.pdfFromXml(xml).has_value();
                          }).result();
    if (!rendered) state.SkipWithError("the invoice was not rendered");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EInvoiceWithLines)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
