/*
 * Holds up to two script engines per thread in a thread_local struct, so threads never share an
 * engine and no lock is needed. Each getter fills its empty slot and returns a reference into it;
 * releasing empties both, and the next call fills them again.
 */
#include "import/js/thread_scripts.h"

#include "import/js/javascript_einvoice_api.h"
#include "import/js/javascript_features_api.h"

#include <memory>

namespace qd {

namespace {

struct ThreadScripts {
  std::unique_ptr<JavascriptFeaturesAPI> features;
  std::unique_ptr<JavascriptEInvoiceAPI> eInvoice;
};

ThreadScripts& threadScripts() {
  // Destroyed at thread exit, which deletes engines still held.
  thread_local ThreadScripts scripts;
  return scripts;
}

}  // namespace

JavascriptFeaturesAPI& threadFeaturesScript() {
  std::unique_ptr<JavascriptFeaturesAPI>& features = threadScripts().features;
  if (!features) features = std::make_unique<JavascriptFeaturesAPI>();
  return *features;
}

JavascriptEInvoiceAPI& threadEInvoiceScript() {
  std::unique_ptr<JavascriptEInvoiceAPI>& eInvoice = threadScripts().eInvoice;
  if (!eInvoice) eInvoice = std::make_unique<JavascriptEInvoiceAPI>();
  return *eInvoice;
}

void releaseThreadScripts() {
  ThreadScripts& scripts = threadScripts();
  scripts.features.reset();
  scripts.eInvoice.reset();
}

}  // namespace qd
