#include "library/library_document_services.h"

#include "foundation/main_thread.h"
#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "library/vx_ledra_library.h"
#include "model/document_services.h"

#include <mutex>

namespace qd {
namespace {

QString amountText(const std::optional<Decimal>& amount) {
  // Transformers keep their formatters; one instance per thread, as they must be used.
  thread_local const VXAmountTransformer transformer;
  return transformer.transformedValue(amount ? Value(*amount) : Value()).toString();
}

QString shortDateText(const QDateTime& date) {
  thread_local const VXShortDateTransformer transformer;
  return transformer.transformedValue(Value(date)).toString();
}

// The shared settings record belongs to the library's main context, so only the main thread
// may read it; documents read elsewhere (counts in child contexts) count their date.
bool paymentDateSignificant() {
  if (!isMainThread()) return false;
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
  if (!library || !library->moc()) return false;
  std::shared_ptr<SettingsSchema> settings = library->settingsSynced();
  return settings && settings->flag(QStringLiteral("sPaymentDateSignificant"));
}

}  // namespace

void installLibraryDocumentServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    DocumentServices services;
    services.formatAmount = amountText;
    services.formatShortDate = shortDateText;
    services.paymentDateSignificant = paymentDateSignificant;
    setDocumentServices(std::move(services));
  });
}

}  // namespace qd
