/*
 * Works on local calendar dates and turns the day found into a local time at the given hour; an
 * invalid input date gives an invalid result.
 */
#include "platform/kit/working_days.h"

namespace qd {
namespace {

bool isWorkingDay(const QDate& day) { return day.dayOfWeek() <= Qt::Friday; }

QDateTime atHour(const QDate& day, int hour) { return QDateTime(day, QTime(hour, 0)); }

}  // namespace

QDateTime nextWeekDay(const QDateTime& date, Qt::DayOfWeek weekday, int hour) {
  if (!date.isValid()) return {};
  const QDate day = date.toLocalTime().date();
  // Adding 7 keeps the remainder from going negative: Friday (5) to Monday (1) is (1 - 5 + 7) % 7
  // = 3 days.
  const int ahead = (weekday - day.dayOfWeek() + 7) % 7;
  return atHour(day.addDays(ahead), hour);
}

QDateTime firstWorkingDayInMonth(const QDateTime& date, int hour) {
  if (!date.isValid()) return {};
  const QDate local = date.toLocalTime().date();
  QDate day(local.year(), local.month(), 1);
  while (!isWorkingDay(day)) day = day.addDays(1);
  return atHour(day, hour);
}

QDateTime lastWorkingDayInMonth(const QDateTime& date, int hour) {
  if (!date.isValid()) return {};
  const QDate local = date.toLocalTime().date();
  // Walks back from the month's end: a 31st on a Sunday gives Friday the 29th.
  QDate day(local.year(), local.month(), local.daysInMonth());
  while (!isWorkingDay(day)) day = day.addDays(-1);
  return atHour(day, hour);
}

}  // namespace qd
