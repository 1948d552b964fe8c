// The names of the journal's periods by months per period: 1 the twelve month names of the
// user's locale, 3 its four quarter names, 4 the three trimesters, 6 the two semesters.

#ifndef QUILLDESK_WINDOW_SIDEBAR_DATE_PERIOD_NAMES_H_
#define QUILLDESK_WINDOW_SIDEBAR_DATE_PERIOD_NAMES_H_

#include <QDateTime>
#include <QStringList>

#include <map>

namespace qd {

using DatePeriodNames = std::map<int, QStringList>;

DatePeriodNames datePeriodNames();
// "<name of the period holding the date> <year>" for a step of 1, 3, 4 or 6; empty otherwise.
QString titleForDate(const DatePeriodNames& names, const QDateTime& date, int step);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_DATE_PERIOD_NAMES_H_
