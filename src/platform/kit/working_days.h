// Calendar steps for schedules: the next given weekday and the first and last working day
// of a month, each at a whole hour of local time. Working days are Monday to Friday;
// public holidays are not known.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_PLATFORM_KIT_WORKING_DAYS_H_
#define QUILLDESK_PLATFORM_KIT_WORKING_DAYS_H_

#include <QDateTime>

namespace qd {

// The first day on or after the local day of date that falls on weekday, at hour:00 local
// time. A date on that weekday gives its own day.
QDateTime nextWeekDay(const QDateTime& date, Qt::DayOfWeek weekday, int hour);
// The first Monday-to-Friday day of the local month of date, at hour:00.
QDateTime firstWorkingDayInMonth(const QDateTime& date, int hour);
// The last Monday-to-Friday day of that month, at hour:00.
QDateTime lastWorkingDayInMonth(const QDateTime& date, int hour);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_WORKING_DAYS_H_
