/*
 * Tests finding dates in receipt text under two date orders. days() runs one search and reduces
 * the results to calendar days, which the tables compare; two further tests look at the ranges and
 * the time of day. The clock is fixed for each test, because the century of a two-digit year
 * depends on the current year.
 */
#include "import/parsers/vx_receipt_parser_date.h"

#include <gtest/gtest.h>

#include <QDate>
#include <vector>

#include "platform/kit/dates.h"

namespace qd {
namespace {

class VXReceiptParserDateTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::setNowForTesting(QDateTime(QDate(2024, 6, 15), QTime(10, 0))); }
  // The fixed time belongs to Clock, not to the fixture, so it has to be undone for the tests that
  // follow.
  void TearDown() override { Clock::resetForTesting(); }

  static std::vector<QDate> days(const QString& text, VXDateOrder order) {
    std::vector<QDate> result;
    for (const QDateTime& date : VXReceiptParserDate().findDatesInText(text, order)) {
      // The time is compared here, since the returned QDate no longer carries it.
      EXPECT_EQ(date, dayStart(date)) << text.toStdString();
      result.push_back(date.date());
    }
    return result;
  }
};

struct DateCase {
  const char* text;
  std::vector<QDate> normal;
  std::vector<QDate> usa;
};

TEST_F(VXReceiptParserDateTest, FindsTheDatesOfEachTemplate) {
  const QDate march5(2022, 3, 5);
  const QDate christmas(2023, 12, 24);
  // With slashes the order decides: 03/04/2021 is 3 April or 4 March, while 03.04.2021 is
  // day-first in both. If the preferred reading gives no date the other one counts, so 12/24/2023
  // is found under Normal too; 13/13/2023 fits neither. An extra digit at either end rules a match
  // out, as in 123.12.2023 and 24.12.20231.
  const DateCase cases[] = {
      {"Rechnung vom 03/04/2021", {QDate(2021, 4, 3)}, {QDate(2021, 3, 4)}},
      {"03.04.2021", {QDate(2021, 4, 3)}, {QDate(2021, 4, 3)}},
      {"2023-12-24", {christmas}, {christmas}},
      {"24-12-2023", {christmas}, {christmas}},
      {"24. 12. 23", {christmas}, {christmas}},
      {"24.12 23", {christmas}, {christmas}},
      {"12/24/2023", {christmas}, {christmas}},  // no day-first reading fits
      {"24/12/2023", {christmas}, {christmas}},
      {"5. Mär. 2022", {march5}, {march5}},
      {"5 mars 2022", {march5}, {march5}},
      {"March 5th, 2022", {march5}, {march5}},
      {"5 Mar '22", {march5}, {march5}},
      {"5 mar ’22", {march5}, {march5}},
      {"5. Ma\u0308rz 2022", {march5}, {march5}},  // combining diaeresis
      {"5. März 2022", {march5}, {march5}},        // precomposed, as typed
      {"24 DEZ 2023", {christmas}, {christmas}},
      {"24. décembre 2023", {christmas}, {christmas}},
      {"24 dicembre 2023", {christmas}, {christmas}},
      {"24. 0kt. 2023", {QDate(2023, 10, 24)}, {QDate(2023, 10, 24)}},
      {"vom 1.2.2023 bis 28.02.2023",
       {QDate(2023, 2, 1), QDate(2023, 2, 28)},
       {QDate(2023, 2, 1), QDate(2023, 2, 28)}},
      {"Order 123.12.2023", {}, {}},
      {"24.12.20231", {}, {}},
      {"13/13/2023", {}, {}},
      {"31.02.2023", {}, {}},  // February has no 31st
      {"29.02.2024", {QDate(2024, 2, 29)}, {QDate(2024, 2, 29)}},
      {"no date here", {}, {}},
      {"", {}, {}},
  };
  for (const DateCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(days(text, VXDateOrder::Normal), c.normal) << c.text;
    EXPECT_EQ(days(text, VXDateOrder::USA), c.usa) << c.text;
  }
}

// A two-digit year falls in the hundred years ending with next year. In 2024 that is 1926 to 2025,
// so 25 gives 2025 and 26 gives 1926.
TEST_F(VXReceiptParserDateTest, TwoDigitYearsFollowTheCurrentYear) {
  const struct {
    const char* text;
    int year;
  } cases[] = {{"24.12.25", 2025}, {"24.12.26", 1926}, {"1.1.00", 2000}, {"1.1.99", 1999}, {"1.1.24", 2024}};
  for (const auto& c : cases) {
    ASSERT_EQ(days(QString::fromLatin1(c.text), VXDateOrder::Normal).size(), 1u) << c.text;
    EXPECT_EQ(days(QString::fromLatin1(c.text), VXDateOrder::Normal)[0].year(), c.year) << c.text;
  }
  // In the last year of a century the window still ends the year after.
  Clock::setNowForTesting(QDateTime(QDate(2099, 6, 1), QTime(12, 0)));
  // With 2099 as the current year the window runs from 2001 to 2100, so 00 moves to the next
  // century and 01 stays in this one. TearDown undoes this second clock setting too.
  EXPECT_EQ(days(QStringLiteral("1.1.00"), VXDateOrder::Normal), std::vector<QDate>{QDate(2100, 1, 1)});
  EXPECT_EQ(days(QStringLiteral("1.1.01"), VXDateOrder::Normal), std::vector<QDate>{QDate(2001, 1, 1)});
}

TEST_F(VXReceiptParserDateTest, BlockGetsTheOriginalTextAndRanges) {
  // "İ" lower-cases to two characters; the ranges still point into the text as given.
  const QString text = QStringLiteral("İİİ Rechnung 24. DEZ. 2023 und 1.2.2024");
  // The first date starts at index 13 of the text but at 16 once the three letters have doubled,
  // so a range taken from a lower-cased copy would cut out the wrong part.
  std::vector<TextRange> ranges;
  VXReceiptParserDate().findDatesInText(text, VXDateOrder::Normal,
                                        [&](const QString& searched, TextRange range, const QDateTime&) {
                                          EXPECT_EQ(searched, text);
                                          ranges.push_back(range);
                                        });
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(text.mid(ranges[0].location, ranges[0].length), QStringLiteral("24. DEZ. 2023"));
  EXPECT_EQ(text.mid(ranges[1].location, ranges[1].length), QStringLiteral("1.2.2024"));
}

TEST_F(VXReceiptParserDateTest, DatesStartTheirDayInLocalTime) {
  const std::vector<QDateTime> dates = VXReceiptParserDate().findDatesInText(QStringLiteral("24.12.2023"));
  ASSERT_EQ(dates.size(), 1u);
  // startOfDay() is compared instead of 00:00 because some time zones skip midnight when clocks
  // change.
  EXPECT_EQ(dates[0], QDate(2023, 12, 24).startOfDay());
}

}  // namespace
}  // namespace qd
