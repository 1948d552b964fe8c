// Date ranges as predicates over a document's date, for the sidebar's journal, the filter bar
// and the dashboard. Every range covers whole months in the user's calendar and time zone and
// is half-open: "%K >= start AND %K < end", so an instant at the start of the next range falls
// into that one only. With paymentDateSignificant the key is "paymentDate", else "date".
//
// Pure functions apart from the time zone; any thread.

#ifndef QUILLDESK_WINDOW_SIDEBAR_DATE_RANGE_PREDICATES_H_
#define QUILLDESK_WINDOW_SIDEBAR_DATE_RANGE_PREDICATES_H_

#include "platform/store/predicate.h"

#include <QDateTime>
#include <QString>

namespace qd {

QString journalDateKey(bool paymentDateSignificant);
// key >= start AND key < end.
Predicate dateRangePredicate(const QString& key, const QDateTime& start, const QDateTime& end);

// From the start of the month to the start of the month max(numberOfMonths, 1) months later.
Predicate predicateWithYearAndMonth(int year, int month, int numberOfMonths, bool paymentDateSignificant);
Predicate predicateWithYearAndMonth(int year, int month, bool paymentDateSignificant);
// From 1 January of the year to 1 January of the next.
Predicate predicateWithYear(int year, bool paymentDateSignificant);
// The step of months that holds the date: from month - ((month - 1) mod step) of its year,
// step months long; a step below 1 counts as 1.
Predicate predicateForDate(const QDateTime& date, int stepMonths, bool paymentDateSignificant);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_DATE_RANGE_PREDICATES_H_
