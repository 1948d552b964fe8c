// VXExchangeRate: the open library's exchange-rate module. A document whose currency is not
// the library's gets the rate of its day, its day as rate date and its gross converted into
// the library currency. A day's list comes from the process-wide cache when it holds it,
// else from the rate service named by the user defaults "ExchangeRateServiceURL" and
// "ExchangeRateServiceToken", else from the built-in reference rates; "ExchangeRateSource"
// = "none" stops all fetching. Answers are applied on the library's main context only
// while the document's day is unchanged, then saved.
//
// Main thread only, but updateExchangeRateForDocument may be called on any context's
// queue: it reads the record there and hands the request to the main thread.

#ifndef QUILLDESK_INSPECTOR_RATES_VX_EXCHANGE_RATE_H_
#define QUILLDESK_INSPECTOR_RATES_VX_EXCHANGE_RATE_H_

#include "library/vx_ledra_util.h"
#include "model/exchange_rate_service.h"
#include "platform/kit/decimal.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qd {

class DocumentSchema;

inline const QString kExchangeRateServiceURLKey = QStringLiteral("ExchangeRateServiceURL");
inline const QString kExchangeRateServiceTokenKey = QStringLiteral("ExchangeRateServiceToken");
inline const QString kExchangeRateSourceKey = QStringLiteral("ExchangeRateSource");

class VXExchangeRate : public VXLedraUtil,
                       public ExchangeRateService,
                       public std::enable_shared_from_this<VXExchangeRate> {
 public:
  VXExchangeRate() = default;
  ~VXExchangeRate() override;

  // Every library opened from now on makes its module. Main thread.
  static void registerWithLibraries();

  // The cache, and only when it misses, a request.
  void updateExchangeRateForDocument(DocumentSchema& document) override;
  // Sets the three fields from a cached list of the document's day; true when it did. Does
  // not compare the currencies and does not save: the caller owns the record's context.
  bool updateExchangeRateFromCache(DocumentSchema& document);
  // Asks for the day's list (always: it refreshes the day) unless the document is in the
  // library currency, and applies the answer later on the library's own record.
  void asyncUpdateExchangeRateForDocument(DocumentSchema* document);
  bool waitForRequests(std::chrono::milliseconds bound) override;

  // The rate from a list, calling completion (rate, day) at once; a missing or empty text
  // gives (none, none).
  static void handleParseRates(const std::optional<QString>& text, const QDateTime& day, const QString& from,
                               const QString& to,
                               const std::function<void(std::optional<Decimal>, std::optional<QDateTime>)>& completion);

 protected:
  void addObservers() override;
  void removeObservers() override;

 private:
  struct Request;
  bool applyCachedRate(DocumentSchema& document, const QDateTime& day);
  void requestRate(DocumentSchema& document, const QDateTime& day);
  void startRequest(const Request& request);
  // A warning for the first failed fetch of a currency pair, the log only for the next ones
  // until a fetch for the pair succeeds: without network, an import of many documents in a
  // foreign currency would otherwise warn once per document.
  void reportFetchFailure(const Request& request, const QString& address, const QString& failure);
  void applyAnswer(const Request& request, const std::optional<QString>& text);
  void applyOnMainContext(const Request& request, const std::optional<Decimal>& rate, const QString& rateText);
  void finishRequest();

  int pending_ = 0;  // requests not yet applied or dropped
  QEventLoop* waiting_ = nullptr;  // the loop of waitForRequests, while it runs
  QSet<QString> failingPairs_;  // from and to codes of the pairs whose last fetch failed
};

}  // namespace qd

#endif  // QUILLDESK_INSPECTOR_RATES_VX_EXCHANGE_RATE_H_
