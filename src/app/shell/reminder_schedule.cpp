/*
 * Computes the reminder dates by moving a cursor, starting tomorrow, from one period to the next
 * and picking a working day in each.
 */
#include "app/shell/reminder_schedule.h"

#include "platform/kit/dates.h"
#include "platform/kit/working_days.h"

namespace qd {
namespace {

constexpr int kReminderCount = 6;
constexpr int kReminderHour = 10;

QDateTime firstOfMonth(const QDateTime& date) { return dateWithYear(yearOfCommonEra(date), monthOfYear(date), 1); }

}  // namespace

std::vector<QDateTime> reminderDates(const QDateTime& now, int period, bool atEnd) {
  // "Quarterly" is the one period whose number is not its months.
  const int months = period == 2 ? 3 : period;
  std::vector<QDateTime> dates;
  QDateTime cursor = dateByAddingDays(now, 1);
  // Skips the period already begun: on 10 May with quarters the cursor becomes 1 August, which the
  // loop aligns back to 1 July (8 - 7 % 3 = 7).
  if (!atEnd && months >= 1) cursor = dateByAddingDays(firstOfMonth(cursor), 0, months);
  for (int i = 0; i < kReminderCount; ++i) {
    if (months >= 1) {
      const int month = monthOfYear(cursor);
      const QDateTime start = dateWithYear(yearOfCommonEra(cursor), month - (month - 1) % months, 1);
      const QDateTime reminder = atEnd ? lastWorkingDayInMonth(dateByAddingDays(start, -1, months), kReminderHour)
                                       : firstWorkingDayInMonth(start, kReminderHour);
      dates.push_back(reminder);
      // Steps from the aligned start, not from the reminder, so the working day chosen cannot
      // shift the periods.
      cursor = dateByAddingDays(start, 0, months);
    } else {
      const QDateTime reminder = nextWeekDay(cursor, atEnd ? Qt::Friday : Qt::Monday, kReminderHour);
      dates.push_back(reminder);
      cursor = dateByAddingDays(reminder, 1);
    }
  }
  return dates;
}

}  // namespace qd
