#include "model/exchange_rate_service.h"

#include <mutex>

namespace qd {
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<const ExchangeRateServiceSource> source;  // guarded by mutex
};

Slot& slot() {
  static Slot shared;
  return shared;
}

}  // namespace

void setExchangeRateServiceSource(ExchangeRateServiceSource source) {
  auto shared = source ? std::make_shared<const ExchangeRateServiceSource>(std::move(source)) : nullptr;
  std::lock_guard lock(slot().mutex);
  slot().source = std::move(shared);
}

std::shared_ptr<ExchangeRateService> currentExchangeRateService() {
  std::shared_ptr<const ExchangeRateServiceSource> source;
  {
    std::lock_guard lock(slot().mutex);
    source = slot().source;
  }
  // Outside the lock: the source reads the current library, which has locks of its own.
  return source ? (*source)() : nullptr;
}

}  // namespace qd
