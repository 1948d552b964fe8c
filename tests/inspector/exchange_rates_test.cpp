// The exchange-rate module against a rate service and a reference-rate publisher, both
// served on loopback.

#include "inspector/rates/rate_cache.h"
#include "inspector/rates/rate_fetch.h"
#include "inspector/rates/rate_list.h"
#include "inspector/rates/reference_rates.h"
#include "inspector/rates/vx_exchange_rate.h"
#include "inspector_fixture.h"
#include "model/currency.h"
#include "platform/kit/dates.h"
#include "platform/kit/log.h"
#include "platform/kit/user_defaults.h"
#include "../web/loopback_server.h"

#include <QDir>
#include <QMutex>
#include <QTest>
#include <QUrlQuery>

namespace qd::testing {

namespace {

// The module asks this path below the base address that SetUp stores, so an answer for the rate
// service has to be registered under exactly this path.
const QString kPath = QStringLiteral("/rates/exchangerate");
// Distinctive enough to be searched for: one test looks for it in the request, where it has to be,
// and in the log lines, where it must not be.
const QString kToken = QStringLiteral("Secret-Token.1234567890");
// Noon rather than midnight, so that comparing a stored rate date with dayStart(kTuesday) fails if
// the time of day is carried along.
const QDateTime kTuesday = dateWithYear(2024, 3, 5).addSecs(12 * 3600);

// Rates are units per euro, newest day first. The gap between Monday 4 March and Friday 1 March is
// needed by the Sunday test, and the differing JPY rates show which day was used.
const QByteArray kEcbHistory = R"(<?xml version="1.0" encoding="UTF-8"?>
<gesmes:Envelope xmlns:gesmes="http://www.gesmes.org/xml/2002-08-01" xmlns="http://www.ecb.int/vocabulary/2002-08-01/eurofxref">
<gesmes:subject>Reference rates</gesmes:subject>
<Cube>
<Cube time="2024-03-05"><Cube currency="USD" rate="1.0845"/><Cube currency="JPY" rate="162.85"/></Cube>
<Cube time="2024-03-04"><Cube currency="USD" rate="1.0855"/><Cube currency="JPY" rate="162.88"/></Cube>
<Cube time="2024-03-01"><Cube currency="USD" rate="1.0830"/><Cube currency="JPY" rate="162.50"/></Cube>
</Cube>
</gesmes:Envelope>
)";

// Each test starts with empty caches, a loopback address for both sources and a module bound to
// the fixture's euro library. Tests register an answer, hand documents to module_, wait, and then
// read the document's fields and the server's request count.
class ExchangeRates : public InspectorFixture {
 protected:
  void SetUp() override {
    InspectorFixture::SetUp();
    // The day files and the two shared objects outlive a test. Left alone, a list kept by an
    // earlier test would answer for 2024-03-05 and the request counts would be too low.
    QDir(RateCache::cacheFolder()).removeRecursively();
    RateCache::shared().clearMemory();
    ReferenceRates::shared().reset();
    ReferenceRates::shared().setBaseUrlForTesting(server_.url(QStringLiteral("/ecb/")));
    UserDefaults::standard().setValue(kExchangeRateServiceURLKey, server_.url(QStringLiteral("/rates/")).toString());
    UserDefaults::standard().setValue(kExchangeRateServiceTokenKey, kToken);
    // Test programs start with the source set to "none", which fetches nothing; without this
    // removal no request would reach the server.
    UserDefaults::standard().remove(kExchangeRateSourceKey);
    module_->setLibrary(library_);
  }
  void TearDown() override {
    // The module lets go of the library before the base class closes it.
    module_->setLibrary(nullptr);
    for (const QString& key : {kExchangeRateServiceURLKey, kExchangeRateServiceTokenKey})
      UserDefaults::standard().remove(key);
    // Back to what every test program starts with: no rates from the internet.
    UserDefaults::standard().setValue(kExchangeRateSourceKey, QStringLiteral("none"));
    // The timeout is set by a free function and so is not renewed with the fixture; the 300 ms of
    // the failure test would otherwise apply to later tests.
    setRateFetchTimeoutForTesting(std::chrono::seconds(15));
    InspectorFixture::TearDown();
  }

  // An absent currency or date is stored as an empty Value, which differs from leaving the
  // argument out: then the date is kTuesday. The document is saved before it is returned, so
  // pending changes found later come from what happened after this call.
  std::shared_ptr<DocumentSchema> booking(const QString& gross, const std::optional<QString>& currency,
                                          const std::optional<QDateTime>& date = kTuesday) {
    auto document = makeDocument(QStringLiteral("Hotel"));
    document->setValue(QStringLiteral("gross"), Value(Decimal::parse(gross)));
    document->setValue(QStringLiteral("currencyCode"), currency ? Value(*currency) : Value());
    document->setValue(QStringLiteral("date"), date ? Value(*date) : Value());
    moc().save();
    return document;
  }
  // The ASSERT leaves only this helper. After a timeout the test goes on, already marked as
  // failed, and its later expectations run too.
  void waitForRequests() { ASSERT_TRUE(module_->waitForRequests(std::chrono::seconds(10))); }
  // Reads a decimal with two places, so 0.8 comes back as "0.80". A field without a value gives
  // nullopt, which keeps "no rate applied" apart from an amount of "0.00".
  static std::optional<QString> stored(const DocumentSchema& document, const char* key) {
    const std::optional<Decimal> value = document.decimal(QString::fromLatin1(key));
    return value ? std::optional<QString>(value->toFixed(2)) : std::nullopt;
  }
  // Looks at the last request only, so it has a clear meaning just when the test knows which
  // request came last.
  QString asked(const QString& key) const {
    return QUrlQuery(QUrl(server_.lastTarget()).query()).queryItemValue(key);
  }

  // Declared before module_ and therefore destroyed after it, so the server is still there while
  // the module goes away.
  test::LoopbackServer server_;
  std::shared_ptr<VXExchangeRate> module_ = std::make_shared<VXExchangeRate>();
};

// The lines of the failed fetches, by level, while it lives.
class FetchFailureLines {
 public:
  // The handler captures this and may run as soon as it is added. That is harmless because
  // handler_ is the last member: the mutex and both lists exist before addHandler is called.
  FetchFailureLines()
      : handler_(LumoLog::shared().addHandler([this](const LogLine& line) {
          if (!line.message.startsWith(QStringLiteral("Some error while fetching exchange data"))) return;
          // A line may be logged on another thread than the one that reads the counts. Warnings go
          // to one list and every other level to the second, so the two counts add up to all
          // failure lines.
          QMutexLocker lock(&mutex_);
          (line.level == kLogWarning ? warnings_ : others_) << line.message;
        })) {}
  // The handler holds a pointer to this object and has to be gone before the lists and the mutex
  // are destroyed.
  ~FetchFailureLines() { LumoLog::shared().removeHandler(handler_); }
  qsizetype warnings() const {
    QMutexLocker lock(&mutex_);
    return warnings_.size();
  }
  qsizetype others() const {
    QMutexLocker lock(&mutex_);
    return others_.size();
  }

 private:
  mutable QMutex mutex_;
  QStringList warnings_;
  QStringList others_;
  // Has to stay the last member, because its initializer registers the handler that uses the
  // members above.
  const int handler_;
};

// Without network every document in a foreign currency failed with a warning of its own:
// an import of many such documents filled stderr with the same line.
TEST_F(ExchangeRates, AFailingServiceWarnsOncePerCurrencyPairUntilItAnswersAgain) {
  FetchFailureLines lines;
  // All documents of a call are handed over before the wait, so their requests may overlap; the
  // warning count must not depend on one answer arriving before the next request.
  const auto ask = [&](std::initializer_list<const char*> codes) {
    for (const char* code : codes)
      module_->asyncUpdateExchangeRateForDocument(booking(QStringLiteral("10"), QString::fromLatin1(code)).get());
    waitForRequests();
  };
  server_.answer(kPath, "text/plain", "", 503);
  // Three documents in USD and two in JPY make five failures. The first of each currency warns,
  // which gives 2 warnings, and the remaining 3 are repeats.
  ask({"USD", "USD", "JPY", "USD", "JPY"});
  EXPECT_EQ(server_.allRequests(), 5) << "each document still asks";
  EXPECT_EQ(lines.warnings(), 2) << "one for USD, one for JPY";
  EXPECT_EQ(lines.others(), 3) << "the repeats go to the log file only";

  server_.answer(kPath, "text/plain", "USD\t1.25\nJPY\t160\nEUR\t1\n");
  // Only USD is asked for here, so only USD counts as answered, although the list also holds JPY.
  // The amount is 100 × 1 / 1.25 = 80.
  auto answered = booking(QStringLiteral("100"), QStringLiteral("USD"));
  module_->asyncUpdateExchangeRateForDocument(answered.get());
  waitForRequests();
  EXPECT_EQ(stored(*answered, "amount"), QStringLiteral("80.00"));

  server_.answer(kPath, "text/plain", "", 503);
  // These documents have the same day as the answer above, so the counts hold only if this call
  // goes to the service and not to a kept list. USD raises the warnings from 2 to 3, JPY the
  // others from 3 to 4.
  ask({"USD", "JPY"});
  EXPECT_EQ(lines.warnings(), 3) << "USD failed anew after its answer; JPY never stopped failing";
  EXPECT_EQ(lines.others(), 4);
}

TEST(ExchangeRatesList, RateIsTheLibraryValueOverTheDocumentValueAndTheLastLineWins) {
  const QString list = QStringLiteral("USD\t2\nUSD\t1.25\nEUR\t1\nJPY\t0\nCHF\tNaN\n<html>\n");
  // EUR 1 over USD 1.25 gives 0.8. Had the first USD line won, the result would be 0.5.
  EXPECT_EQ(rateBetween(list, QStringLiteral("USD"), QStringLiteral("EUR")), Decimal::parse(u"0.8"));
  // The same two lines in the other direction, 1.25 over 1: the second argument is the currency
  // converted to.
  EXPECT_EQ(rateBetween(list, QStringLiteral("EUR"), QStringLiteral("USD")), Decimal::parse(u"1.25"));
  // Zero, not a number, or not listed: no rate, rather than a booking at the base's value.
  for (const char* code : {"JPY", "CHF", "GBP"})
    EXPECT_EQ(rateBetween(list, QString::fromLatin1(code), QStringLiteral("EUR")), std::nullopt) << code;
  // A sign-in or error page can arrive with status 200, so the text itself has to show whether it
  // is a rate list.
  EXPECT_FALSE(holdsRates(QStringLiteral("<html><body>Sorry</body></html>")));
}

TEST(ExchangeRatesList, ConvertedAmountsAreRoundedToCentsHalfAwayFromZero) {
  // Both values lie exactly between two cents. Rounding half to even would give 12.34, and
  // rounding half up would give -12.34 for the negative one, so the pair pins the rule.
  EXPECT_EQ(applyExchangeRate(Decimal(1), Decimal::parse(u"12.345")).toString(), QStringLiteral("12.35"));
  EXPECT_EQ(applyExchangeRate(Decimal(1), Decimal::parse(u"-12.345")).toString(), QStringLiteral("-12.35"));
}

TEST_F(ExchangeRates, ForeignDocumentGetsTheRateItsDayAndTheConvertedGross) {
  server_.answer(kPath, "text/plain", "USD\t1.25\nEUR\t1\n");
  auto document = booking(QStringLiteral("100"), QStringLiteral("USD"));
  module_->updateExchangeRateForDocument(*document);
  waitForRequests();
  // The rate is 1 / 1.25 = 0.8, and 100 × 0.8 gives the amount.
  EXPECT_EQ(stored(*document, "exchangeRate"), QStringLiteral("0.80"));
  EXPECT_EQ(stored(*document, "amount"), QStringLiteral("80.00"));
  // The document is dated noon, but the rate's date is the start of that day.
  EXPECT_EQ(document->date(QStringLiteral("exchangeRateDate")), dayStart(kTuesday));
  EXPECT_EQ(asked(QStringLiteral("date")), QStringLiteral("2024-03-05"));
  EXPECT_EQ(asked(QStringLiteral("from")), QStringLiteral("USD"));
  EXPECT_EQ(asked(QStringLiteral("to")), QStringLiteral("EUR"));
  // The booking was saved before the request, so the module itself must have saved the fields it
  // wrote.
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(ExchangeRates, LibraryCurrencyAsksNothingAndNoCurrencyAsksAsXXX) {
  // XXX is listed at the same value as EUR, so a document without a currency keeps its 100.00 as
  // amount.
  server_.answer(kPath, "text/plain", "XXX\t1\nEUR\t1\n");
  auto inEuro = booking(QStringLiteral("100"), QStringLiteral("EUR"));
  module_->asyncUpdateExchangeRateForDocument(inEuro.get());
  waitForRequests();
  // The document's currency equals the library's, so there is nothing to convert and no request is
  // made.
  EXPECT_EQ(server_.allRequests(), 0);

  auto without = booking(QStringLiteral("100"), std::nullopt);
  module_->asyncUpdateExchangeRateForDocument(without.get());
  waitForRequests();
  EXPECT_EQ(asked(QStringLiteral("from")), QStringLiteral("XXX"));
  EXPECT_EQ(stored(*without, "amount"), QStringLiteral("100.00"));
}

TEST_F(ExchangeRates, DocumentWithoutDateUsesToday) {
  server_.answer(kPath, "text/plain", "USD\t2\nEUR\t1\n");
  auto document = booking(QStringLiteral("10"), QStringLiteral("USD"), std::nullopt);
  module_->updateExchangeRateForDocument(*document);
  waitForRequests();
  const QString today = dayStart(Clock::now()).toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(asked(QStringLiteral("date")), today);
  EXPECT_EQ(document->date(QStringLiteral("exchangeRateDate")), dayStart(Clock::now()));
  // The answer is also kept on disk, in a file named after the day in yyyy-MM-dd form.
  EXPECT_TRUE(QFileInfo::exists(QDir(RateCache::cacheFolder()).filePath(today)));
}

TEST_F(ExchangeRates, AnswerForADayTheDocumentNoLongerHasIsNotApplied) {
  server_.answer(kPath, "text/plain", "USD\t1.25\nEUR\t1\n");
  // Keeps the answer back, so that the document can change while its request is under way.
  server_.hold(true);
  auto document = booking(QStringLiteral("100"), QStringLiteral("USD"));
  module_->updateExchangeRateForDocument(*document);
  // The request with the old day has to be at the server before the date changes; otherwise the
  // test would not show a late answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.allRequests() == 1; }, 5000));
  document->setValue(QStringLiteral("date"), Value(kTuesday.addDays(1)));
  moc().save();
  server_.releaseHeld();
  waitForRequests();
  // The answer is for 5 March and the document is now dated 6 March, so a good rate is still
  // dropped.
  EXPECT_EQ(stored(*document, "exchangeRate"), std::nullopt);
  EXPECT_EQ(stored(*document, "amount"), std::nullopt);
  EXPECT_EQ(server_.allRequests(), 1);  // the change of date asks nothing by itself
}

TEST_F(ExchangeRates, FailedAnswersApplyAndKeepNothing) {
  // The standard 15 seconds are longer than the 10 that waitForRequests allows, so the hanging
  // case would fail there. With 300 ms its two requests end quickly.
  setRateFetchTimeoutForTesting(std::chrono::milliseconds(300));
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    bool hangs;
  };
  // The 500 answer carries a perfectly readable list: the status alone must be enough to refuse
  // it. The html and empty bodies come with 200 and must be refused for their content.
  for (const Case& failure : {Case{"html", 200, "<html><body>Sign in</body></html>", false},
                              Case{"server error", 500, "USD\t1.25\nEUR\t1\n", false},
                              Case{"empty", 200, "", false}, Case{"timeout", 0, "", true}}) {
    SCOPED_TRACE(failure.name);
    if (failure.hangs) server_.hang(kPath);
    else server_.answer(kPath, "text/plain", failure.body, failure.status);
    // The server counts over all cases, so each case measures from its own starting point.
    const int before = server_.allRequests();
    auto document = booking(QStringLiteral("100"), QStringLiteral("USD"));
    for (int ask = 1; ask <= 2; ++ask) {
      module_->updateExchangeRateForDocument(*document);
      waitForRequests();
      EXPECT_EQ(server_.allRequests(), before + ask);  // nothing cached: the next call asks again
    }
    // Checked after both attempts: neither the document nor the cache folder has taken anything
    // from a failed answer.
    EXPECT_EQ(stored(*document, "exchangeRate"), std::nullopt);
    EXPECT_EQ(stored(*document, "amount"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(QDir(RateCache::cacheFolder()).filePath(QStringLiteral("2024-03-05"))));
  }
}

TEST_F(ExchangeRates, OneAnswerServesEveryCurrencyOfItsDayAndOutlivesTheMemoryCache) {
  server_.answer(kPath, "text/plain", "USD\t1.25\nCHF\t0.5\nEUR\t1\n");
  auto dollars = booking(QStringLiteral("100"), QStringLiteral("USD"));
  auto francs = booking(QStringLiteral("100"), QStringLiteral("CHF"));
  module_->updateExchangeRateForDocument(*dollars);
  // The first answer has to be kept before the second document asks, or both would go to the
  // service.
  waitForRequests();
  module_->updateExchangeRateForDocument(*francs);
  waitForRequests();
  EXPECT_EQ(server_.allRequests(), 1);
  // The list was fetched for dollars but holds francs too: 100 × 1 / 0.5 = 200.
  EXPECT_EQ(stored(*francs, "amount"), QStringLiteral("200.00"));

  // A new run has only the day file.
  RateCache::shared().clearMemory();
  auto again = booking(QStringLiteral("50"), QStringLiteral("USD"));
  VXExchangeRate fresh;
  // With the memory cleared and a new module, the rate can only come from the day file: 50 × 0.8 =
  // 40. The unchanged request count confirms it.
  EXPECT_TRUE(fresh.updateExchangeRateFromCache(*again));
  EXPECT_EQ(stored(*again, "amount"), QStringLiteral("40.00"));
  EXPECT_EQ(server_.allRequests(), 1);
}

TEST_F(ExchangeRates, TheTokenNeverReachesTheLog) {
  QMutex mutex;
  QStringList lines;
  const int handler = LumoLog::shared().addHandler([&](const LogLine& line) {
    QMutexLocker lock(&mutex);
    lines << line.message;
  });
  // The failure is needed to make the module log about the request; a successful fetch might leave
  // no line in which the token could show up.
  server_.answer(kPath, "text/plain", "", 500);
  auto document = booking(QStringLiteral("100"), QStringLiteral("USD"));
  module_->updateExchangeRateForDocument(*document);
  waitForRequests();
  // The handler refers to local variables, so it is removed before they are read and before they
  // go out of scope.
  LumoLog::shared().removeHandler(handler);
  // Shows that the token really was part of the request. Without this the search in the log would
  // pass even if no token had been sent.
  EXPECT_TRUE(server_.lastTarget().contains(kToken));
  QMutexLocker lock(&mutex);
  EXPECT_TRUE(lines.filter(QStringLiteral("Some error while fetching exchange data")).size() == 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.filter(kToken).isEmpty());
}

TEST_F(ExchangeRates, SwitchedOffFetchesNothing) {
  // SetUp removed this key, so the test has to switch the source off itself.
  UserDefaults::standard().setValue(kExchangeRateSourceKey, QStringLiteral("none"));
  auto document = booking(QStringLiteral("100"), QStringLiteral("USD"));
  module_->updateExchangeRateForDocument(*document);
  waitForRequests();
  EXPECT_EQ(server_.allRequests(), 0);
}

TEST_F(ExchangeRates, OnlyHttpsLeavesTheMachine) {
  EXPECT_TRUE(isAllowedRateAddress(QUrl(QStringLiteral("https://rates.example.org/x"))));
  // Plain http is accepted for the loopback address, which the tests' own server depends on, while
  // the same scheme to another host is refused.
  EXPECT_TRUE(isAllowedRateAddress(QUrl(QStringLiteral("http://127.0.0.1:8080/x"))));
  EXPECT_FALSE(isAllowedRateAddress(QUrl(QStringLiteral("http://rates.example.org/x"))));
  EXPECT_FALSE(isAllowedRateAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
}

// The same fixture without a rate service address, which makes the module turn to the reference
// rates. Those are units per euro, so a library in another currency needs a cross rate.
class ExchangeRatesReferenceSource : public ExchangeRates {
 protected:
  void SetUp() override {
    ExchangeRates::SetUp();
    // Has to come after the base SetUp, which stores this address.
    UserDefaults::standard().remove(kExchangeRateServiceURLKey);
    // All three files hold the same days, so the amounts do not depend on which one the module
    // picks for a date.
    for (const char* file : {"/ecb/eurofxref-daily.xml", "/ecb/eurofxref-hist-90d.xml", "/ecb/eurofxref-hist.xml"})
      server_.answer(QString::fromLatin1(file), "text/xml", kEcbHistory);
  }
  // Changes only the default currency; InspectorFixture::TearDown resets it.
  void libraryIn(const QString& code) { setDefaultCurrencyCode(code); }
};

TEST_F(ExchangeRatesReferenceSource, EuroReferenceRatesGiveDirectAndCrossRates) {
  auto yen = booking(QStringLiteral("1000"), QStringLiteral("JPY"));
  module_->updateExchangeRateForDocument(*yen);
  waitForRequests();
  EXPECT_EQ(stored(*yen, "amount"), QStringLiteral("6.14"));  // 1000 / 162.85

  libraryIn(QStringLiteral("USD"));
  auto crossed = booking(QStringLiteral("1000"), QStringLiteral("JPY"));
  module_->updateExchangeRateForDocument(*crossed);
  waitForRequests();
  EXPECT_EQ(stored(*crossed, "amount"), QStringLiteral("6.66"));  // 1000 × 1.0845 / 162.85
  // Two documents in libraries of different currencies needed one download: the parsed days are
  // kept and the cross rate is worked out from them.
  EXPECT_EQ(server_.requests(QStringLiteral("/ecb/eurofxref-hist.xml")), 1);
}

TEST_F(ExchangeRatesReferenceSource, SundayTakesFridayAndUnlistedCurrencyGetsNoRate) {
  // 3 March has no entry, so the nearest earlier day counts. Friday's 162.50 gives 6.15, while
  // Monday's 162.88 would give 6.14, so the amount tells the two apart.
  auto sunday = booking(QStringLiteral("1000"), QStringLiteral("JPY"), dateWithYear(2024, 3, 3).addSecs(12 * 3600));
  auto unlisted = booking(QStringLiteral("1000"), QStringLiteral("XAU"));
  module_->updateExchangeRateForDocument(*sunday);
  module_->updateExchangeRateForDocument(*unlisted);
  waitForRequests();
  EXPECT_EQ(stored(*sunday, "amount"), QStringLiteral("6.15"));  // 1000 / 162.50 of Friday
  // The document records the day it asked for, not the Friday whose rate it received.
  EXPECT_EQ(sunday->date(QStringLiteral("exchangeRateDate")), dateWithYear(2024, 3, 3));
  EXPECT_EQ(stored(*unlisted, "amount"), std::nullopt);
}

TEST_F(ExchangeRatesReferenceSource, AnUnreachablePublisherWarnsOnceAndTheDocumentsKeepTheirValues) {
  FetchFailureLines lines;
  for (const char* file : {"/ecb/eurofxref-daily.xml", "/ecb/eurofxref-hist-90d.xml", "/ecb/eurofxref-hist.xml"})
    server_.answer(QString::fromLatin1(file), "text/html", "<h1>Unavailable</h1>", 503);
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  for (int day = 0; day < 4; ++day) {
    // The dates run back from 5 to 2 March, always in yen, so the four failures share one currency
    // pair and only the first one warns.
    documents.push_back(booking(QStringLiteral("10"), QStringLiteral("JPY"), kTuesday.addDays(-day)));
    module_->asyncUpdateExchangeRateForDocument(documents.back().get());
    waitForRequests();  // one after the other: each asks the publisher again
  }
  EXPECT_EQ(server_.allRequests(), 4);
  EXPECT_EQ(lines.warnings(), 1);
  EXPECT_EQ(lines.others(), 3);
  for (const auto& document : documents) {
    EXPECT_EQ(stored(*document, "gross"), QStringLiteral("10.00"));
    EXPECT_EQ(stored(*document, "amount"), std::nullopt);
  }
}

TEST_F(ExchangeRatesReferenceSource, ManyDocumentsOfADayFetchOnce) {
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  for (const char* code : {"JPY", "USD", "JPY", "USD"}) documents.push_back(booking(QStringLiteral("10"), QString::fromLatin1(code)));
  // No wait between the calls: documents that ask while the fetch is still running have to share
  // it.
  for (const auto& document : documents) module_->asyncUpdateExchangeRateForDocument(document.get());
  waitForRequests();
  EXPECT_EQ(server_.allRequests(), 1);
  for (const auto& document : documents) EXPECT_TRUE(stored(*document, "amount").has_value());
}

TEST(ExchangeRatesReferenceFiles, AnythingButAReferenceRateFileHoldsNoDays) {
  EXPECT_TRUE(parseReferenceRates("<html><body>Maintenance</body></html>").isEmpty());
  // The first 300 bytes end within the line of 5 March, after its complete USD rate. A file that
  // breaks off must yield no days at all rather than that half-read one.
  EXPECT_TRUE(parseReferenceRates(kEcbHistory.left(300)).isEmpty());
  EXPECT_EQ(parseReferenceRates(kEcbHistory).size(), 3);
}

}  // namespace

}  // namespace qd::testing
