// Rendering a UBL e-invoice of 2 000 and of 20 000 line items, as the import renders an XML
// invoice, within the time limit the import gives it: the script's time should grow with the
// lines, not with their square.

#include <benchmark/benchmark.h>


#include "../tests/einvoice/einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"

namespace {

void BM_EInvoiceWithLines(benchmark::State& state) {
  const QString xml = qd::test::ublInvoiceWithLines(static_cast<int>(state.range(0)));
  if (xml.isEmpty()) {
    state.SkipWithError("the shared e-invoice fixtures are missing");
    return;
  }
  // The script refuses the main thread; the engine is made where it runs.
  for (auto _ : state) {
    const QString failure = qd::test::onWorkerThread([&] {
      qd::JavascriptEInvoiceAPI api;
      return api.pdfFromXml(xml) ? QString() : api.failureReason();
    });
    static std::string reason;  // the benchmark library keeps the pointer
    reason = failure.toStdString();
    if (!failure.isEmpty()) state.SkipWithError(reason.c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EInvoiceWithLines)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
