/*
 * Sets a document's exchange rate and converted amount from the rate list of its day. The cached
 * list is tried first; if it gives no rate, a request goes to the configured service or, without
 * one, to the reference rates. The answer is applied in a later main-thread step that looks the
 * document up again by uid, because it may have changed or gone meanwhile. pending_ counts the
 * running requests, and waitForRequests() sleeps until it reaches zero or its time is up.
 */
#include "inspector/rates/vx_exchange_rate.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "inspector/rates/rate_cache.h"
#include "inspector/rates/rate_fetch.h"
#include "inspector/rates/rate_list.h"
#include "inspector/rates/reference_rates.h"
#include "library/vx_ledra_library.h"
#include "library/vx_ledra_library_base.h"
#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "platform/kit/dates.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

namespace qd {

namespace {

// Both sides of a pair pass through here, so two missing codes compare equal and requestRate()
// asks for nothing.
QString codeOrNone(const std::optional<QString>& code) {
  return code && !code->isEmpty() ? *code : kNoCurrencyCode;
}

// Cut to the start of the day, so that applyOnMainContext() compares days and a changed time of
// day does not matter.
QDateTime documentDay(const DocumentSchema& document) {
  const std::optional<QDateTime> date = document.date(QStringLiteral("date"));
  return dayStart(date && date->isValid() ? *date : Clock::now());
}

// Rate, day and amount change together: a gross of 100 at rate 0.92 gives 92.00. Without a gross
// the amount is emptied, so none computed at an earlier rate stays behind.
void setRate(DocumentSchema& document, const Decimal& rate, const QDateTime& day) {
  document.setValue(QStringLiteral("exchangeRate"), Value(rate));
  document.setValue(QStringLiteral("exchangeRateDate"), Value(day));
  const std::optional<Decimal> gross = document.decimal(QStringLiteral("gross"));
  document.setValue(QStringLiteral("amount"), gross ? Value(applyExchangeRate(rate, *gross)) : Value());
}

// Stops requests only; a rate already in the cache is still applied.
bool fetchingIsOff() {
  return UserDefaults::standard().stringValue(kExchangeRateSourceKey).compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

// An empty result sends startRequest() to the reference rates. Trailing slashes are dropped first,
// so a base ending in "/api//" becomes "/api/exchangerate".
QUrl serviceAddress() {
  QString base = UserDefaults::standard().stringValue(kExchangeRateServiceURLKey).trimmed();
  if (base.isEmpty()) return {};
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return QUrl(base + QStringLiteral("/exchangerate"));
}

// The address as the log may show it: the token stays out of every log.
QString loggable(QUrl url) {
  QUrlQuery query(url);
  query.removeAllQueryItems(QStringLiteral("t"));
  url.setQuery(query);
  return url.toString();
}

}  // namespace

// Copies of what the answer needs, so that no reference to the document is held while the request
// runs.
struct VXExchangeRate::Request {
  QString uid;
  QDateTime day;
  QString dayText;
  QString from;
  QString to;
};

VXExchangeRate::~VXExchangeRate() { setLibrary(nullptr); }

// The static runs its initializer once, so repeated calls still register a single factory.
void VXExchangeRate::registerWithLibraries() {
  static const bool registered = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<VXExchangeRate>(); });
    return true;
  }();
  (void)registered;
}

// shared_from_this() needs the module to be owned by a shared_ptr, as the registered factory makes
// it.
void VXExchangeRate::addObservers() {
  if (std::shared_ptr<VXLedraLibrary> owner = library()) owner->setExchangeModule(shared_from_this());
}

void VXExchangeRate::removeObservers() {
  std::shared_ptr<VXLedraLibrary> owner = library();
  // Clears the slot only while this module is in it, so a module that leaves late does not remove
  // its successor.
  if (owner && owner->exchangeModule().get() == static_cast<ExchangeRateService*>(this)) owner->setExchangeModule(nullptr);
}

// The document's day is found once for the cache and the request: each local-time
// conversion asks the system for the time zone again, and an import asks for every document.
void VXExchangeRate::updateExchangeRateForDocument(DocumentSchema& document) {
  const QDateTime day = documentDay(document);
  if (!applyCachedRate(document, day)) requestRate(document, day);
}

bool VXExchangeRate::updateExchangeRateFromCache(DocumentSchema& document) {
  return applyCachedRate(document, documentDay(document));
}

// handleParseRates() calls back before it returns, so capturing the document and the flag by
// reference holds. A cached list that lacks one of the codes leaves the flag false, and
// updateExchangeRateForDocument() then goes on to a request.
bool VXExchangeRate::applyCachedRate(DocumentSchema& document, const QDateTime& day) {
  const std::optional<QString> text = RateCache::shared().rates(rateDayText(day));
  if (!text) return false;
  bool applied = false;
  handleParseRates(text, day, codeOrNone(document.qyCurrencyCode()), codeOrNone(DocumentSchema::defaultCurrencyCode()),
                   [&](std::optional<Decimal> rate, std::optional<QDateTime> rateDay) {
                     if (!rate || !rateDay) return;
                     setRate(document, *rate, *rateDay);
                     applied = true;
                   });
  return applied;
}

void VXExchangeRate::asyncUpdateExchangeRateForDocument(DocumentSchema* document) {
  if (document) requestRate(*document, documentDay(*document));
}

void VXExchangeRate::requestRate(DocumentSchema& document, const QDateTime& day) {
  Request request{document.uid(), day, {}, codeOrNone(document.qyCurrencyCode()),
                  codeOrNone(DocumentSchema::defaultCurrencyCode())};
  // Equal codes need no conversion. The day text is filled in only after this check, which spares
  // the work for such documents.
  if (request.from == request.to || fetchingIsOff()) return;
  request.dayText = rateDayText(request.day);
  if (isMainThread()) {
    startRequest(request);
    return;
  }
  // The document has been fully read by now; only the copied request crosses to the main thread,
  // where pending_ and the fetches are used.
  postToMain([weak = weak_from_this(), request] {
    if (std::shared_ptr<VXExchangeRate> module = weak.lock()) module->startRequest(request);
  });
}

void VXExchangeRate::startRequest(const Request& request) {
  // Counted before the fetch, because an answer may come at once. While the module lives, each way
  // an answer can end must reach finishRequest() once, or waitForRequests() sleeps until its
  // bound.
  ++pending_;
  std::weak_ptr<VXExchangeRate> weak = weak_from_this();
  const QUrl service = serviceAddress();
  if (service.isEmpty()) {
    ReferenceRates::shared().listForDay(request.day.date(), [weak, request](std::optional<ReferenceRateList> list,
                                                                            QString failure) {
      std::shared_ptr<VXExchangeRate> module = weak.lock();
      if (!module) return;
      if (!list) {
        module->reportFetchFailure(request, request.dayText, failure);
        module->finishRequest();
        return;
      }
      // An unsettled list still serves this document but is not cached, since the day's own list
      // may yet be published.
      if (list->settled) RateCache::shared().store(request.dayText, list->text.toUtf8());
      module->applyAnswer(request, list->text);
    });
    return;
  }
  QUrl url = service;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("t"), UserDefaults::standard().stringValue(kExchangeRateServiceTokenKey));
  query.addQueryItem(QStringLiteral("date"), request.dayText);
  query.addQueryItem(QStringLiteral("from"), request.from);
  query.addQueryItem(QStringLiteral("to"), request.to);
  url.setQuery(query);
  fetchRateText(url, [weak, request, shown = loggable(url)](RateFetchResult result) {
    std::shared_ptr<VXExchangeRate> module = weak.lock();
    if (!module) return;
    // store() doubles as the check of the answer: false means that it holds no usable rate, not
    // that the file could not be written.
    if (!result.body || !RateCache::shared().store(request.dayText, *result.body)) {
      const QString failure = result.body ? QStringLiteral("the answer holds no rates") : result.failure;
      module->reportFetchFailure(request, shown, failure);
      module->finishRequest();
      return;
    }
    module->applyAnswer(request, QString::fromUtf8(*result.body));
  });
}

// The first failure of a pair is logged as a warning and repeats as information, until
// applyAnswer() clears the pair. Three failures in a row for EURUSD give one warning and two
// information lines.
void VXExchangeRate::reportFetchFailure(const Request& request, const QString& address, const QString& failure) {
  const QString pair = request.from + request.to;
  const bool failedBefore = failingPairs_.contains(pair);
  failingPairs_.insert(pair);
  LumoLogger::log().log(QStringLiteral("Some error while fetching exchange data: %1 %2").arg(address, failure),
                        failedBefore ? kLogInfo : kLogWarning);
}

void VXExchangeRate::applyAnswer(const Request& request, const std::optional<QString>& text) {
  failingPairs_.remove(request.from + request.to);
  const LumoLogger& log = LumoLogger::log();
  std::optional<Decimal> rate;
  handleParseRates(text, request.day, request.from, request.to,
                   [&](std::optional<Decimal> found, std::optional<QDateTime>) { rate = found; });
  const QString rateText = rate ? rate->toString() : QStringLiteral("none");
  log.trace(QStringLiteral("Prepare to set %1 with rate %2 for date %3").arg(request.uid, rateText, request.dayText));
  // Applied later on the main context's queue, where the library may be gone by then.
  postToMain([weak = weak_from_this(), request, rate, rateText] {
    std::shared_ptr<VXExchangeRate> module = weak.lock();
    if (!module) return;
    module->applyOnMainContext(request, rate, rateText);
    // Comes after the document is handled, so a wait that ends with nothing pending also covers
    // the save.
    module->finishRequest();
  });
}

void VXExchangeRate::applyOnMainContext(const Request& request, const std::optional<Decimal>& rate,
                                        const QString& rateText) {
  const LumoLogger& log = LumoLogger::log();
  std::shared_ptr<VXLedraLibrary> owner = library();
  ObjectContext* moc = owner ? owner->moc() : nullptr;
  if (!moc) {
    log.warn(QStringLiteral("No valid private moc for: %1 %2 %3").arg(QStringLiteral("none"), request.dayText, rateText));
    return;
  }
  // The uid is resolved anew because the document may have been deleted while the request ran.
  std::shared_ptr<DocumentSchema> document = fetchRecord<DocumentSchema>(request.uid, moc);
  if (!document) {
    log.warn(QStringLiteral("Not able to find doc again: %1").arg(request.uid));
    return;
  }
  const QDateTime now = documentDay(*document);
  // If the document moved from the 3rd to the 5th meanwhile, the rate of the 3rd is dropped. A
  // list without the pair ends here too, leaving the old values in place.
  if (now != request.day || !rate) {
    log.warn(QStringLiteral("Something does not match: %1 %2").arg(rateDayText(now), rateText));
    return;
  }
  setRate(*document, *rate, request.day);
  log.trace(QStringLiteral("Setting amount %1 for date %2")
                .arg(document->decimal(QStringLiteral("amount")).value_or(Decimal()).toString(), request.dayText));
  qySaveAndHandleError(*moc);
}

void VXExchangeRate::finishRequest() {
  if (pending_ > 0) --pending_;
  if (pending_ == 0 && waiting_) waiting_->quit();
}

// Sleeps in an event loop that the last answer or the bound ends: a loop of timed
// processEvents calls would spin a core for as long as a request hangs.
bool VXExchangeRate::waitForRequests(std::chrono::milliseconds bound) {
  // With nothing pending no finishRequest() would come to end the loop, and it would sleep for the
  // whole bound.
  if (pending_ == 0) return true;
  QEventLoop loop;
  // The loop is the timer's context object, so a timer still running when the loop is destroyed
  // does not fire on it.
  QTimer::singleShot(bound, &loop, &QEventLoop::quit);
  // Events handled inside exec() may wait again, so the outer loop is remembered and put back
  // afterwards.
  QEventLoop* const outer = std::exchange(waiting_, &loop);
  loop.exec();
  waiting_ = outer;
  // finishRequest() ends only the innermost loop. When the last request ended there, the outer
  // loop has to be told here, or it would sleep on until its own bound.
  if (pending_ == 0 && waiting_) waiting_->quit();
  return pending_ == 0;
}

// Calls completion exactly once and before returning, which the callers' reference captures rely
// on. Rate and day are both set or both empty. With EUR at 1 and USD at 1.25 in the list, EUR to
// USD gives 1.25 and USD to EUR gives 0.8.
void VXExchangeRate::handleParseRates(
    const std::optional<QString>& text, const QDateTime& day, const QString& from, const QString& to,
    const std::function<void(std::optional<Decimal>, std::optional<QDateTime>)>& completion) {
  if (!text || text->isEmpty()) {
    completion(std::nullopt, std::nullopt);
    return;
  }
  const LumoLogger& log = LumoLogger::log();
  log.trace(QStringLiteral("handleParseRates %1 %2 -> %3").arg(rateDayText(day), from, to));
  const std::optional<Decimal> rate = rateBetween(*text, from, to);
  log.trace(QStringLiteral("Final rate %1 for date %2").arg(rate ? rate->toString() : QStringLiteral("none"), rateDayText(day)));
  completion(rate, rate ? std::optional<QDateTime>(day) : std::nullopt);
}

}  // namespace qd
