/*
 * Turns a year, a month and a length in months into a predicate over a document's date. The other
 * forms all narrow down to the predicateWithYearAndMonth that takes a length, which chooses the
 * key and passes two month starts to dateRangePredicate.
 */
#include "window/sidebar/date_range_predicates.h"

#include "model/record_filters.h"
#include "platform/kit/dates.h"

#include <algorithm>

namespace qd {

QString journalDateKey(bool paymentDateSignificant) {
  return paymentDateSignificant ? QStringLiteral("paymentDate") : QStringLiteral("date");
}

Predicate dateRangePredicate(const QString& key, const QDateTime& start, const QDateTime& end) {
  return Predicate::format(kPeriodFilter, {Value(key), Value(start), Value(key), Value(end)});
}

Predicate predicateWithYearAndMonth(int year, int month, int numberOfMonths, bool paymentDateSignificant) {
  const int months = std::max(numberOfMonths, 1);
  // The end month may pass 12: a whole year asks for month 1 + 12 = 13, which has to carry into
  // January of the next year.
  return dateRangePredicate(journalDateKey(paymentDateSignificant), dateWithStartOfYear(year, month),
                            dateWithStartOfYear(year, month + months));
}

Predicate predicateWithYearAndMonth(int year, int month, bool paymentDateSignificant) {
  return predicateWithYearAndMonth(year, month, 1, paymentDateSignificant);
}

Predicate predicateWithYear(int year, bool paymentDateSignificant) {
  return predicateWithYearAndMonth(year, 1, 12, paymentDateSignificant);
}

Predicate predicateForDate(const QDateTime& date, int stepMonths, bool paymentDateSignificant) {
  const int step = std::max(stepMonths, 1);
  const int month = monthOfYear(date);
  // August with a step of 3 gives 8 - 7 % 3 = 7, so the range runs from July up to October.
  return predicateWithYearAndMonth(yearOfCommonEra(date), month - (month - 1) % step, step,
                                   paymentDateSignificant);
}

}  // namespace qd
