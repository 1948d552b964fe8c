/*
 * Checks conversions between QDateTime values, yyyymmdd day numbers and JSON date texts, together
 * with calendar arithmetic and a clock whose time a test can set. The expected values depend on
 * the local time zone, so the fixture sets TZ to Europe/Berlin before each test, and some tests
 * switch to another zone on the way. TZ and the injected time belong to the whole process, which
 * is why TearDown puts both back before the next test runs.
 */
#include "platform/kit/dates.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace qd {
namespace {

// Runs each test in a fixed time zone with daylight-saving changes, and restores the zone
// and the clock afterwards.
class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hadZone_ = qEnvironmentVariableIsSet("TZ");
    savedZone_ = qgetenv("TZ");
    useZone("Europe/Berlin");
  }
  void TearDown() override {
    if (hadZone_) {
      qputenv("TZ", savedZone_);
    } else {
      qunsetenv("TZ");
    }
    // The C library keeps the zone it last read, so changing the variable alone could leave
    // local-time conversions on the old zone until tzset runs.
    tzset();
    Clock::resetForTesting();
  }
  static void useZone(const char* zone) {
    qputenv("TZ", zone);
    tzset();
  }
  // Given no time zone, the value is in Qt's local time, and the instant it names depends on the
  // zone in force. A test that changes the zone has to do so before calling this.
  static QDateTime local(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
  }
  static QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

 private:
  // Kept apart from savedZone_ because qgetenv gives an empty array both for an unset TZ and for
  // an empty one, and the two mean different zones to the C library.
  bool hadZone_ = false;
  QByteArray savedZone_;
};

// Berlin is one hour ahead of UTC in winter, so its midnight falls at 23:00Z: 22:59:59Z on 31
// December is still 20241231, and a second later it is 20250101. An invalid date counts as day 0.
TEST_F(DatesTest, DaysCountsTheLocalCalendarDay) {
  const struct {
    QDateTime date;
    int days;
  } cases[] = {
      {local(2024, 3, 31), 20240331},
      {QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)), 20240331},
      {utc("2024-03-30T23:30:00Z"), 20240331},  // 00:30 in Berlin
      {utc("2024-12-31T22:59:59Z"), 20241231},
      {utc("2024-12-31T23:00:00Z"), 20250101},
      {local(1999, 1, 9), 19990109},
      {QDateTime(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(days(c.date), c.days) << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(DatesTest, DateFromDaysIsLocalMidnightAndRoundTrips) {
  // 19700101 starts in Berlin at 23:00Z on 31 December 1969, one hour before the epoch, so its
  // time stamp is negative.
  for (int day : {20240101, 20240229, 20240330, 20240331, 20240401, 20241027, 20241231, 19700101}) {
    const QDateTime start = dateFromDays(day);
    ASSERT_TRUE(start.isValid()) << day;
    EXPECT_EQ(start.toLocalTime().time(), QTime(0, 0)) << day;
    EXPECT_EQ(days(start), day);
    // Thirteen hours after its start a day is still the same one, even when it has only 23 hours,
    // so dayStart must lead back to the start.
    EXPECT_EQ(dayStart(start.addSecs(13 * 3600)), start) << day;
  }
  // The days of the daylight-saving changes are 23 and 25 hours long.
  EXPECT_EQ(dateFromDays(20240331).secsTo(dateFromDays(20240401)), 23 * 3600);
  EXPECT_EQ(dateFromDays(20241027).secsTo(dateFromDays(20241028)), 25 * 3600);
}

// Parts out of range must not roll into a neighbouring day: 20231301 has month 13, 20240000 has
// month 0, and 20230229 names a leap day in a common year. This differs from dateWithStartOfYear,
// which accepts any month used below.
TEST_F(DatesTest, DayNumbersThatNameNoDayGiveAnInvalidDate) {
  for (int day : {0, -20240101, 99, 20240230, 20231301, 20240000, 20240132, 20230229}) {
    EXPECT_FALSE(dateFromDays(day).isValid()) << day;
  }
  EXPECT_FALSE(dateWithYear(2023, 2, 29).isValid());
  EXPECT_FALSE(dayStart(QDateTime()).isValid());
}

TEST_F(DatesTest, DayWithoutMidnightStartsAtItsFirstValidTime) {
  // In Brazil daylight-saving time began at midnight on 4 November 2018: 00:00 was skipped.
  useZone("America/Sao_Paulo");
  const QDateTime start = dateFromDays(20181104);
  ASSERT_TRUE(start.isValid());
  EXPECT_EQ(start.toLocalTime().time(), QTime(1, 0));
  EXPECT_EQ(days(start), 20181104);
  EXPECT_EQ(start.secsTo(dateFromDays(20181105)), 23 * 3600);
  // Starting from 10:00 must meet the same gap, because simply setting the time to 00:00 would
  // name a moment that this day does not have.
  EXPECT_EQ(dayStart(local(2018, 11, 4, 10)), start);
}

// Month 0 is the December before, so counting back makes -11 January 2023 and -12 December 2022.
// Division that truncates toward zero would put these negative months in the wrong year.
TEST_F(DatesTest, StartOfYearRollsMonthsOverYearBoundaries) {
  const struct {
    int year, month, days;
  } cases[] = {
      {2024, 1, 20240101}, {2024, 12, 20241201}, {2024, 13, 20250101}, {2024, 14, 20250201},
      {2024, 25, 20260101}, {2024, 0, 20231201}, {2024, -11, 20230101}, {2024, -12, 20221201},
  };
  for (const auto& c : cases) {
    const QDateTime start = dateWithStartOfYear(c.year, c.month);
    EXPECT_EQ(days(start), c.days) << c.year << "/" << c.month;
    EXPECT_EQ(start.toLocalTime().time(), QTime(0, 0));
  }
  EXPECT_EQ(days(dateWithStartOfYear(2030)), 20300101);
}

TEST_F(DatesTest, AddingUsesTheCalendar) {
  // The arguments after the date are days, months and years. A result past the end of its month is
  // pulled back to the last day: 31 January plus one month gives 29 February, and 29 February plus
  // one year gives 28 February.
  EXPECT_EQ(days(dateByAddingDays(local(2024, 1, 31), 0, 1)), 20240229);
  EXPECT_EQ(days(dateByAddingDays(local(2024, 2, 29), 0, 0, 1)), 20250228);
  EXPECT_EQ(days(dateByAddingDays(local(2024, 12, 31), 1)), 20250101);
  EXPECT_EQ(days(dateByAddingDays(local(2024, 3, 1), -1)), 20240229);
  // Across the change to summer time the wall-clock time stays, though only 23 hours pass.
  const QDateTime next = dateByAddingDays(local(2024, 3, 30, 12), 1);
  EXPECT_EQ(next.toLocalTime(), local(2024, 3, 31, 12));
  EXPECT_EQ(local(2024, 3, 30, 12).secsTo(next), 23 * 3600);
  // 23:30Z on 31 December is already 00:30 on 1 January in Berlin, so year and month follow the
  // local date.
  EXPECT_EQ(yearOfCommonEra(utc("2024-12-31T23:30:00Z")), 2025);
  EXPECT_EQ(monthOfYear(utc("2024-12-31T23:30:00Z")), 1);
}

TEST_F(DatesTest, DaysSinceCountsCalendarDaysToTheInjectedNow) {
  Clock::setNowForTesting(local(2024, 3, 31, 0, 30));
  EXPECT_EQ(dayLedra(), 20240331);
  EXPECT_EQ(Clock::now(), local(2024, 3, 31, 0, 30));
  // QDateTime equality compares instants whatever their time spec, so the UTC spec needs its own
  // check.
  EXPECT_EQ(Clock::nowUtc(), local(2024, 3, 31, 0, 30));
  EXPECT_EQ(Clock::nowUtc().timeSpec(), Qt::UTC);
  EXPECT_EQ(Clock::nowUtc().toString(Qt::ISODate), Clock::now().toUTC().toString(Qt::ISODate));
  // Only dates count, not elapsed hours. The span from 31 March 2023 holds 29 February 2024 and so
  // has 366 days, and a date after now gives a negative count.
  const struct {
    QDateTime date;
    int expected;
  } cases[] = {
      {local(2024, 3, 31), 0},
      {local(2024, 3, 31, 23, 59), 0},
      {local(2024, 3, 30, 23, 50), 1},  // forty minutes ago, but yesterday
      {local(2024, 3, 1), 30},
      {local(2023, 3, 31), 366},
      {local(2024, 4, 2), -2},
  };
  for (const auto& c : cases) EXPECT_EQ(daysSince(c.date), c.expected) << c.date.toString(Qt::ISODate).toStdString();

  Clock::resetForTesting();
  EXPECT_LT(std::abs(Clock::now().secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_LT(std::abs(Clock::nowUtc().secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(Clock::nowUtc().timeSpec(), Qt::UTC);
}

// A text counts only with a date, a T, a time and a zone. Offsets are worked out, so
// 12:15:30+02:00 and 05:15:30-05:00 are both 10:15:30Z. The fraction .5 means 500 ms, which is 377
// more than the 123 of the expected date.
TEST_F(DatesTest, JSONDateTextsAreReadInTheirZone) {
  const QDateTime expected = QDateTime(QDate(2024, 3, 31), QTime(10, 15, 30, 123), QTimeZone::utc());
  const struct {
    const char* text;
    QDateTime date;
  } cases[] = {
      {"2024-03-31T10:15:30.123Z", expected},
      {"2024-03-31T12:15:30.123+02:00", expected},
      {"2024-03-31T05:15:30.123-05:00", expected},
      {"2024-03-31T10:15:30Z", expected.addMSecs(-123)},
      {"2024-03-31T10:15:30.5Z", expected.addMSecs(377)},
      {"2024-03-31", QDateTime()},
      {"2024-03-31T10:15:30", QDateTime()},
      {"2024-03-31 10:15:30Z", QDateTime()},
      {"2024-02-30T10:15:30Z", QDateTime()},
      {"2024-03-31T25:15:30Z", QDateTime()},
      {"31.03.2024", QDateTime()},
      {"", QDateTime()},
  };
  for (const auto& c : cases) {
    const QDateTime read = vxDateFromJSONString(QString::fromLatin1(c.text));
    EXPECT_EQ(read.isValid(), c.date.isValid()) << c.text;
    if (c.date.isValid()) {
      EXPECT_EQ(read, c.date) << c.text;
    }
  }
}

TEST_F(DatesTest, JSONDateTextIsGMTWithMilliseconds) {
  // On 31 March 03:30 is just after the jump to summer time, so two hours come off; on 1 January
  // only one does, which leads into the year before.
  EXPECT_EQ(jsonStringFromDate(QDateTime(QDate(2024, 3, 31), QTime(3, 30, 0, 5))),
            QStringLiteral("2024-03-31T01:30:00.005Z"));
  EXPECT_EQ(jsonStringFromDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), QStringLiteral("2023-12-31T23:00:00.000Z"));
  EXPECT_EQ(jsonStringFromDate(QDateTime()), QString());
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_EQ(vxDateFromJSONString(jsonStringFromDate(now)), now);
}

// The local day read from the C library is the day Qt's local time gives, around the changes
// to and from daylight-saving time, at midnight, before 1970 and far ahead, in zones east
// and west of UTC and after the zone changed.
TEST_F(DatesTest, LocalDateOfIsTheDayOfTheLocalTime) {
  // 1969-12-31T23:59:59.500Z is -500 ms from the epoch. Cutting that toward zero would give second
  // 0 and, in UTC, the wrong day, so the conversion to seconds has to round down.
  const char* const instants[] = {"2024-03-31T00:59:59.999Z", "2024-03-31T01:00:00.000Z", "2024-10-26T22:00:00.000Z",
                                  "2024-10-26T21:59:59.999Z", "2024-12-31T23:30:00.000Z", "2025-01-01T00:00:00.000Z",
                                  "1969-12-31T23:59:59.500Z", "1950-06-15T12:00:00.000Z", "2100-02-28T23:00:00.000Z",
                                  "2024-02-29T11:00:00.000Z"};
  for (const char* zone : {"Europe/Berlin", "America/New_York", "Pacific/Kiritimati", "Asia/Kolkata", "UTC"}) {
    useZone(zone);
    for (const char* instant : instants)
      EXPECT_EQ(localDateOf(utc(instant)), utc(instant).toLocalTime().date()) << zone << " " << instant;
  }
  EXPECT_FALSE(localDateOf(QDateTime()).isValid());
}

}  // namespace
}  // namespace qd
