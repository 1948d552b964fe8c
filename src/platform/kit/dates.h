// Day dates and calendar arithmetic in the user's calendar and time zone, the one day count
// every subsystem uses, and the JSON date text of outward data.
//
// A day number is year * 10000 + month * 100 + day (20240331 for 31 March 2024); a day
// starts at its local midnight, or at the first valid time of the day where a change to
// daylight-saving time skips midnight. "Now" comes from Clock, which tests set.
//
// Thread-safe: all functions are pure apart from reading the clock.

#ifndef QUILLDESK_PLATFORM_KIT_DATES_H_
#define QUILLDESK_PLATFORM_KIT_DATES_H_

#include <QDateTime>
#include <QString>

namespace qd {

class Clock {
 public:
  // The current time, or the time a test has set.
  static QDateTime now();
  // The same instant as a UTC date (now().toUTC()), without the detour through local time.
  static QDateTime nowUtc();
  static void setNowForTesting(const QDateTime& now);
  static void resetForTesting();
};

// The calendar day of date in local time, as date.toLocalTime().date() gives it; read from the
// C library directly, as Qt re-reads the zone file for every conversion and an export makes
// several for every record. An invalid date for an invalid date.
QDate localDateOf(const QDateTime& date);
// The day number of date in local time; 0 for an invalid date.
int days(const QDateTime& date);
// The start of that day; an invalid QDateTime for a number that names no day (20240230, 0).
QDateTime dateFromDays(int days);
// The start of the local day that date falls on.
QDateTime dayStart(const QDateTime& date);
// Today's day number.
int dayLedra();
// Whole calendar days from date to now: 0 for any time today, 1 for yesterday, negative
// for a future day.
int daysSince(const QDateTime& date);

int yearOfCommonEra(const QDateTime& date);
int monthOfYear(const QDateTime& date);

// The start of that day; invalid when there is no such day.
QDateTime dateWithYear(int year, int month, int day);
// The start of the first day of that month; a month above 12 rolls into the following
// years (2024, 13 is January 2025), a month below 1 into the previous ones.
QDateTime dateWithStartOfYear(int year, int month = 1);
// Calendar arithmetic in local time: years first, then months (the day clamped to the
// month's length), then days; the local time of day stays as it was across daylight-saving
// changes.
QDateTime dateByAddingDays(const QDateTime& date, int days, int months = 0, int years = 0);

// Reads "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" (GMT), the same without milliseconds, and ISO 8601
// date-times with an offset ("+02:00"). Text without a zone, or anything else, gives an
// invalid QDateTime. The result is in UTC.
QDateTime vxDateFromJSONString(const QString& text);
// Writes "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" in GMT; an empty text for an invalid date.
QString jsonStringFromDate(const QDateTime& date);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_DATES_H_
