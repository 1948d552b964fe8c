/*
 * Holds one process-wide source and calls it on every lookup, so no module is cached here.
 */
#include "model/exchange_rate_service.h"

#include "foundation/installed_hook.h"

namespace qd {
namespace {

InstalledHook<ExchangeRateServiceSource>& hook() {
  static InstalledHook<ExchangeRateServiceSource> shared;
  return shared;
}

}  // namespace

void setExchangeRateServiceSource(ExchangeRateServiceSource source) { hook().install(std::move(source)); }

std::shared_ptr<ExchangeRateService> currentExchangeRateService() {
  // The shared pointer keeps this source alive during the call, even if another is installed
  // meanwhile.
  const std::shared_ptr<const ExchangeRateServiceSource> source = hook().get();
  return source ? (*source)() : nullptr;
}

}  // namespace qd
