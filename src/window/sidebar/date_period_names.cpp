/*
 * Makes the period names by formatting sample dates or localizing fixed strings, then picks the
 * one that holds a date's month and appends the year.
 */
#include "window/sidebar/date_period_names.h"

#include "platform/kit/date_pattern.h"
#include "platform/kit/dates.h"
#include "uikit/localize.h"

namespace qd {

DatePeriodNames datePeriodNames() {
  QStringList months, quarters;
  for (int month = 1; month <= 12; ++month) {
    const QDateTime date = dateWithYear(2001, month, 15);
    months << formatDatePattern(date, QStringLiteral("LLLL"));
    // Only months 1, 4, 7 and 10 pass, the first of each quarter.
    if (month % 3 == 1) quarters << formatDatePattern(date, QStringLiteral("QQQQ"));
  }
  return {{1, months},
          {3, quarters},
          {4, {localize(QStringLiteral("1st trimester")), localize(QStringLiteral("2nd trimester")),
               localize(QStringLiteral("3rd trimester"))}},
          {6, {localize(QStringLiteral("1st semester")), localize(QStringLiteral("2nd semester"))}}};
}

QString titleForDate(const DatePeriodNames& names, const QDateTime& date, int step) {
  auto found = names.find(step);
  if (found == names.end()) return {};
  // Counts periods from zero: November with a step of 3 gives (11 - 1) / 3 = 3, the fourth
  // quarter.
  const int index = (monthOfYear(date) - 1) / step;
  if (index >= found->second.size()) return {};
  return found->second[index] + QLatin1Char(' ') + QString::number(yearOfCommonEra(date));
}

}  // namespace qd
