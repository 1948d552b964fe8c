// When the filing reminders fall: at the beginning or the end of each week, month, quarter
// or longer period, always at 10:00 local time on a working day.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_APP_SHELL_REMINDER_SCHEDULE_H_
#define QUILLDESK_APP_SHELL_REMINDER_SCHEDULE_H_

#include <QDateTime>
#include <vector>

namespace qd {

// The next six reminders after now. period: 0 (or less) weekly, 1 monthly, 2 quarterly,
// another n every n months; periods of months are aligned to January. atEnd: the last
// working day (Friday for weeks) of each period, else the first (Monday for weeks).
std::vector<QDateTime> reminderDates(const QDateTime& now, int period, bool atEnd);

}  // namespace qd

#endif  // QUILLDESK_APP_SHELL_REMINDER_SCHEDULE_H_
