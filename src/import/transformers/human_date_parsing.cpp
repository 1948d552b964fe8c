#include "import/transformers/human_date_parsing.h"

#include <optional>

#include "foundation/vx_regex.h"
#include "import/parsers/vx_receipt_parser_date.h"
#include "platform/kit/dates.h"
#include "platform/kit/human_date.h"
#include "platform/kit/value_text.h"

namespace qd {

namespace {

// Two-digit years: up to 20 years ahead, otherwise in the past century. 100 counts as 00.
int yearOfTwoDigits(int year, int currentYear) {
  const int base = currentYear / 100 * 100;
  return year <= currentYear % 100 + 20 ? year + base : year + base - 100;
}

// Day, month and year as the calendar rolls them over: months past 12 into the next years,
// days past the month's end into the next months.
QDateTime rolledOverDate(int year, int month, int day) {
  const QDate first = QDate(year, 1, 1).addMonths(month - 1);
  return first.isValid() ? first.addDays(day - 1).startOfDay() : QDateTime();
}

std::optional<QDateTime> dateFromNumbers(const QString& text, DateReading reading) {
  static const std::shared_ptr<const VXRegex> numbers = VXRegex::regexWithPattern(
      QStringLiteral(R"(^\s*(\d+)\s*[\,\-\\\'\`\\./]?\s*(\d+)?\s*[\,\-\\\'\`\\./]?\s*(\d+)?)"));
  const std::vector<VXRegexMatch> matches = numbers->allRegexMatchesInString(text);
  if (matches.empty()) return std::nullopt;
  const VXRegexMatch& match = matches.front();
  // Numbers followed by words ("24 Dec 2023") are the finder's to read.
  if (!text.mid(match.match().capturedEnd(0)).trimmed().isEmpty()) return std::nullopt;
  const auto number = [&](int group) { return toInt(match.match().capturedView(group)); };
  const int a = number(1);
  const int b = number(2);
  int c = number(3);

  const QDate today = Clock::now().date();
  if (c >= 1 && c <= 100) c = yearOfTwoDigits(c, today.year());
  if (a <= 0) return std::nullopt;
  if (b == 0) return rolledOverDate(today.year(), today.month(), a);
  const int day = reading == DateReading::MonthFirst ? b : a;
  const int month = reading == DateReading::MonthFirst ? a : b;
  if (c > 0) return rolledOverDate(c, month, day);
  // Without a year: a date at most about a week ahead is this year's, one further ahead last year's.
  const QDateTime thisYear = rolledOverDate(today.year(), month, day);
  if (thisYear.isValid() && daysSince(thisYear) <= -8) return rolledOverDate(today.year() - 1, month, day);
  return thisYear;
}

}  // namespace

QDateTime parseHumanDate(const QString& text, DateReading reading) {
  if (const QDateTime iso = vxDateFromHumanString(text); iso.isValid()) return dayStart(iso);
  if (const std::optional<QDateTime> date = dateFromNumbers(text, reading); date && date->isValid())
    return *date;
  const std::vector<QDateTime> found = VXReceiptParserDate().findDatesInText(
      text, reading == DateReading::MonthFirst ? VXDateOrder::USA : VXDateOrder::Normal);
  return found.empty() ? QDateTime() : dayStart(found.front());
}

}  // namespace qd
