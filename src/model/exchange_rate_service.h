// The exchange-rate request as documents make it: a document whose currency differs from
// the library's asks the open library's exchange-rate module to fetch the rate of its day
// and to write exchangeRate, exchangeRateDate and amount.
//
// The library document sits above the records, so it installs the source of its module
// when it starts; until then, and while no library with a module is open, documents make
// no request. The source may be called from any context's queue.

#ifndef QUILLDESK_MODEL_EXCHANGE_RATE_SERVICE_H_
#define QUILLDESK_MODEL_EXCHANGE_RATE_SERVICE_H_

#include <chrono>
#include <functional>
#include <memory>

namespace qd {

class DocumentSchema;

class ExchangeRateService {
 public:
  virtual ~ExchangeRateService() = default;
  // Starts the update of the document's rate; the module writes the result later on the
  // library's main context. Called on the document's context queue.
  virtual void updateExchangeRateForDocument(DocumentSchema& document) = 0;
  // Runs the main thread's events until the started requests are applied or dropped, at
  // most for bound; true when none is left. A command that closes its library calls it.
  virtual bool waitForRequests(std::chrono::milliseconds bound) { return true; }
};

using ExchangeRateServiceSource = std::function<std::shared_ptr<ExchangeRateService>()>;

// An empty source stands for "no library open".
void setExchangeRateServiceSource(ExchangeRateServiceSource source);
// The module of the current library; null without library or module.
std::shared_ptr<ExchangeRateService> currentExchangeRateService();

}  // namespace qd

#endif  // QUILLDESK_MODEL_EXCHANGE_RATE_SERVICE_H_
