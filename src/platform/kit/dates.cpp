#include "platform/kit/dates.h"

#include <QRegularExpression>

#include <atomic>
#include <ctime>
#include <mutex>
#include <cstdint>
#include <limits>

namespace qd {

namespace {

constexpr int64_t kNoTestTime = std::numeric_limits<int64_t>::min();
// Milliseconds since the epoch set by a test, else kNoTestTime; atomic so any thread reads it.
std::atomic<int64_t> testNow{kNoTestTime};

QDate localDate(const QDateTime& date) { return date.toLocalTime().date(); }

// QDate::startOfDay gives the first valid local time where midnight does not exist.
QDateTime startOf(const QDate& day) { return day.isValid() ? day.startOfDay() : QDateTime(); }

}  // namespace

QDateTime Clock::now() {
  const int64_t set = testNow.load(std::memory_order_relaxed);
  return set == kNoTestTime ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(set);
}

QDateTime Clock::nowUtc() {
  const int64_t set = testNow.load(std::memory_order_relaxed);
  return set == kNoTestTime ? QDateTime::currentDateTimeUtc() : QDateTime::fromMSecsSinceEpoch(set, Qt::UTC);
}

void Clock::setNowForTesting(const QDateTime& now) { testNow.store(now.toMSecsSinceEpoch()); }

void Clock::resetForTesting() { testNow.store(kNoTestTime); }

int days(const QDateTime& date) {
  if (!date.isValid()) return 0;
  const QDate day = localDate(date);
  return day.year() * 10000 + day.month() * 100 + day.day();
}

QDateTime dateFromDays(int days) {
  if (days <= 0) return QDateTime();
  return startOf(QDate(days / 10000, days / 100 % 100, days % 100));
}

QDateTime dayStart(const QDateTime& date) { return date.isValid() ? startOf(localDate(date)) : QDateTime(); }

int dayLedra() { return days(Clock::now()); }

int daysSince(const QDateTime& date) {
  if (!date.isValid()) return 0;
  return static_cast<int>(localDate(date).daysTo(localDate(Clock::now())));
}

int yearOfCommonEra(const QDateTime& date) { return localDate(date).year(); }

int monthOfYear(const QDateTime& date) { return localDate(date).month(); }

QDateTime dateWithYear(int year, int month, int day) { return startOf(QDate(year, month, day)); }

QDateTime dateWithStartOfYear(int year, int month) {
  // Floor division, so month 0 is December of the year before.
  const int monthIndex = month - 1;
  const int yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
  return startOf(QDate(year + yearShift, monthIndex - yearShift * 12 + 1, 1));
}

QDateTime dateByAddingDays(const QDateTime& date, int days, int months, int years) {
  if (!date.isValid()) return QDateTime();
  return date.toLocalTime().addYears(years).addMonths(months).addDays(days);
}

QDateTime vxDateFromJSONString(const QString& text) {
  // Qt's ISO reader also takes dates without a time or a zone; outward JSON always has both.
  static const QRegularExpression kShape(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?(Z|[+-]\\d{2}:\\d{2})$"));
  if (!kShape.match(text).hasMatch()) return QDateTime();
  const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
  return date.isValid() ? date.toUTC() : QDateTime();
}

QString jsonStringFromDate(const QDateTime& date) {
  if (!date.isValid()) return QString();
  const QDateTime utc = date.toUTC();
  const QDate day = utc.date();
  // Written by hand for the four-digit years: exports write one for every record, and the
  // format text is read anew by every toString.
  if (day.year() < 1 || day.year() > 9999) return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
  const QTime time = utc.time();
  char16_t text[] = u"0000-00-00T00:00:00.000Z";  // 24 characters and the terminating zero
  auto put = [&](int at, int value, int width) {
    for (int i = at + width - 1; i >= at; --i, value /= 10) text[i] = char16_t(u'0' + value % 10);
  };
  put(0, day.year(), 4);
  put(5, day.month(), 2);
  put(8, day.day(), 2);
  put(11, time.hour(), 2);
  put(14, time.minute(), 2);
  put(17, time.second(), 2);
  put(20, time.msec(), 3);
  return QString(reinterpret_cast<const QChar*>(text), 24);
}

QDate localDateOf(const QDateTime& date) {
  if (!date.isValid()) return QDate();
  // The zone is read again when TZ changes, as Qt would; a change of the system's zone file
  // while the program runs is seen by Qt's own conversions only.
  static std::mutex mutex;
  static QByteArray zoneRead;
  static bool read = false;
  const int64_t msecs = date.toMSecsSinceEpoch();
  const time_t seconds = static_cast<time_t>(msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000));
  struct tm local {};
  {
    std::lock_guard lock(mutex);
    const QByteArray zone = qgetenv("TZ");
    if (!read || zone != zoneRead) {
      tzset();
      zoneRead = zone;
      read = true;
    }
    if (!localtime_r(&seconds, &local)) return date.toLocalTime().date();
  }
  return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace qd
