/*
 * Finds the euro reference list that holds for a day. listForDay() picks one of three files by the
 * day's age and answers from the parsed copy when that was fetched today. Otherwise it queues the
 * ask, and the first one starts a fetch that serves the whole queue, with a list or with the
 * failure.
 */
#include "inspector/rates/reference_rates.h"

#include "inspector/rates/rate_fetch.h"
#include "platform/kit/dates.h"

#include <QHash>
#include <QXmlStreamReader>

#include <vector>

namespace qd {

namespace {

const QUrl kPublishedBase(QStringLiteral("https://www.ecb.europa.eu/stats/eurofxref/"));

// The latest day, the last 90 days (a margin kept for weekends at its far end), everything.
const QString kDailyFile = QStringLiteral("eurofxref-daily.xml");
const QString kRecentFile = QStringLiteral("eurofxref-hist-90d.xml");
const QString kHistoryFile = QStringLiteral("eurofxref-hist.xml");
constexpr int kRecentDays = 85;

// A day 85 days back still takes the recent file, one 86 days back the whole history. A future day
// takes the daily file.
QString fileForDay(const QDate& day, const QDate& today) {
  if (day >= today) return kDailyFile;
  if (day.daysTo(today) <= kRecentDays) return kRecentFile;
  return kHistoryFile;
}

QDate today() { return dayStart(Clock::now()).date(); }

}  // namespace

ReferenceRateDays parseReferenceRates(const QByteArray& xml) {
  ReferenceRateDays days;
  QXmlStreamReader reader(xml);
  QDate current;
  QString list;
  // Closes the day gathered so far. The base is added as a line of its own, so that rateBetween()
  // finds EUR in a pair such as EUR to USD.
  const auto finishDay = [&] {
    if (current.isValid() && !list.isEmpty()) days.insert(current, QStringLiteral("EUR\t1\n") + list);
    list.clear();
  };
  while (!reader.atEnd()) {
    // Cube elements nest: one with a time opens a day, and those with a currency after it belong
    // to that day. A Cube with neither is passed over.
    if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Cube")) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String("time"))) {
      finishDay();
      current = QDate::fromString(attributes.value(QLatin1String("time")).toString(), Qt::ISODate);
    } else if (current.isValid() && attributes.hasAttribute(QLatin1String("currency"))) {
      list += attributes.value(QLatin1String("currency")).toString() + QLatin1Char('\t') +
              attributes.value(QLatin1String("rate")).toString() + QLatin1Char('\n');
    }
  }
  // No further time attribute follows the last day, so it is closed here.
  finishDay();
  // A file that breaks off gives no days at all, not just those read before the error.
  if (reader.hasError()) return {};
  return days;
}

struct ReferenceRates::Impl {
  QUrl base = kPublishedBase;
  struct File {
    ReferenceRateDays days;
    QDate fetchedOn;                    // invalid: never fetched
    std::vector<std::pair<QDate, Done>> waiting;  // asks made while a fetch runs
    bool fetching = false;
  };
  QHash<QString, File> files;

  static void answer(const ReferenceRateDays& days, const QDate& day, const Done& done) {
    // With lists for the 5th and the 8th, an ask for the 6th finds the 8th here and steps back to
    // the 5th; the later list makes that answer settled.
    auto found = days.upperBound(day);  // the first day after `day`
    if (found == days.constBegin()) {
      done(std::nullopt, QStringLiteral("no reference rates published on or before %1").arg(day.toString(Qt::ISODate)));
      return;
    }
    const bool laterPublished = found != days.constEnd();
    --found;
    const bool settled = found.key() == day || laterPublished || day < today();
    done(ReferenceRateList{*found, settled}, QString());
  }
};

ReferenceRates::ReferenceRates() : impl_(new Impl) {}

ReferenceRates& ReferenceRates::shared() {
  static ReferenceRates rates;
  return rates;
}

void ReferenceRates::setBaseUrlForTesting(const QUrl& base) { impl_->base = base; }

void ReferenceRates::reset() { impl_->files.clear(); }

void ReferenceRates::listForDay(const QDate& day, Done done) {
  const QDate now = today();
  const QString name = fileForDay(day, now);
  Impl::File& file = impl_->files[name];
  if (file.fetchedOn == now && !file.fetching) {
    Impl::answer(file.days, day, done);
    return;
  }
  file.waiting.emplace_back(day, std::move(done));
  if (file.fetching) return;
  // Set, like the queue entry, before the fetch: fetchRateText() answers at once for an address it
  // refuses, and the handler must find both.
  file.fetching = true;
  fetchRateText(impl_->base.resolved(QUrl(name)), [impl = impl_, name](RateFetchResult result) {
    // Looked up again by name, since other asks may have moved the entries while the fetch ran.
    Impl::File& fetched = impl->files[name];
    fetched.fetching = false;
    // Taken out before any answer runs, so an ask made from inside a callback joins a new queue
    // and not the one being walked.
    std::vector<std::pair<QDate, Done>> waiting = std::move(fetched.waiting);
    fetched.waiting.clear();
    // A failed fetch keeps nothing, so the next ask tries again.
    ReferenceRateDays days = result.body ? parseReferenceRates(*result.body) : ReferenceRateDays{};
    if (days.isEmpty()) {
      const QString failure = result.body ? QStringLiteral("not a reference-rate file") : result.failure;
      for (const auto& [day, done] : waiting) done(std::nullopt, failure);
      return;
    }
    fetched.days = days;
    fetched.fetchedOn = today();
    // The answers may ask again, which can move the file entries: they read their copy.
    for (const auto& [day, done] : waiting) Impl::answer(days, day, done);
  });
}

}  // namespace qd
