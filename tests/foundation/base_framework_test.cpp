/*
 * Checks small helpers for base64, URL queries, slices, working days and unused file names, mostly
 * with tables of inputs and expected results. The tests share no state and can run in any order;
 * only the one for file names touches the disk, in a temporary directory of its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "platform/kit/base64_text.h"
#include "platform/kit/files.h"
#include "platform/kit/slices.h"
#include "platform/kit/url_query.h"
#include "platform/kit/working_days.h"

namespace qd {
namespace {

TEST(BaseFrameworkBase64, ReadsBothAlphabetsWithAndWithoutPadding) {
  // 0xFB 0xEF 0xFF encodes to "++//" (standard) and "--__" (URL-safe).
  const QByteArray bytes("\xfb\xef\xff\x01", 4);
  struct Case {
    const char* text;
    // nullopt means the text was refused, which differs from an empty array, a valid result. Five
    // characters are refused because the fifth carries only 6 bits, less than a byte.
    std::optional<QByteArray> expected;
  };
  const Case cases[] = {
      {"++//AQ==", bytes},
      {"++//AQ", bytes},
      {"--__AQ", bytes},
      {"--__AQ==", bytes},
      {"  //AQ", bytes},  // "+" arrived as blanks through a query decoder
      {"", QByteArray()},
      {"aGVsbG8", QByteArray("hello")},
      {"aGVsbG8=", QByteArray("hello")},
      {"aGVsbG8h!", std::nullopt},  // no base64 character
      {"aGVsb", std::nullopt},      // a lone character after a group of four
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dataFromCanonicalBase64(QString::fromLatin1(c.text)), c.expected);
  }
}

// A plus stays a plus, unlike in form decoding, so base64 survives in a value. Only the first "="
// separates name and value, the last of two equal names wins, and empty parts between "&" are
// dropped. Percent escapes are decoded as UTF-8 in names and values.
TEST(BaseFrameworkQuery, DecodesItemsAndKeepsPlus) {
  struct Case {
    const char* query;
    std::map<QString, QString> expected;
  };
  const Case cases[] = {
      {"content=ab+cd/ef==", {{"content", "ab+cd/ef=="}}},
      {"?a=1&b=x%20y", {{"a", "1"}, {"b", "x y"}}},
      {"flag&empty=", {{"flag", ""}, {"empty", ""}}},
      {"a=1&a=2", {{"a", "2"}}},
      {"n%C3%A4me=%C3%BC&&", {{QStringLiteral("näme"), QStringLiteral("ü")}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(parseQuery(QString::fromLatin1(c.query)), c.expected);
  }
}

// The end is exclusive: with five elements, 2 to -2 means 2 up to 3 and gives {2}. An end past the
// back is cut to the size, and one that is still negative after counting gives an empty list. A
// negative start does not count from the back but acts as 0, so -4 to 2 gives {0, 1}.
TEST(BaseFrameworkSlices, NegativeEndCountsFromTheBack) {
  const std::vector<int> list{0, 1, 2, 3, 4};
  struct Case {
    std::ptrdiff_t from, to;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {1, 3, {1, 2}},           {0, -1, {0, 1, 2, 3}}, {2, -2, {2}}, {3, 2, {}},
      {0, 99, {0, 1, 2, 3, 4}}, {-4, 2, {0, 1}},       {0, -9, {}},  {5, 5, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sliceFrom(list, c.from, c.to), c.expected) << c.from << ".." << c.to;
  EXPECT_EQ(sliceFrom(QStringList{"a", "b", "c"}, 1, -1), QStringList{"b"});
}

QDateTime at(int year, int month, int day, int hour = 12) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

// Only weekends are skipped, not holidays: 29 March 2024 was Good Friday and still counts as the
// last working day.
TEST(BaseFrameworkWorkingDays, MonthsBeginningOrEndingOnAWeekend) {
  struct Case {
    QDateTime date;
    QDate first, last;
  };
  const Case cases[] = {
      {at(2024, 6, 15), QDate(2024, 6, 3), QDate(2024, 6, 28)},  // starts Saturday, ends Sunday
      {at(2024, 9, 1), QDate(2024, 9, 2), QDate(2024, 9, 30)},   // starts Sunday, ends Monday
      {at(2024, 8, 31), QDate(2024, 8, 1), QDate(2024, 8, 30)},  // ends Saturday
      {at(2024, 3, 31), QDate(2024, 3, 1), QDate(2024, 3, 29)},  // ends Sunday
      {at(2024, 2, 29), QDate(2024, 2, 1), QDate(2024, 2, 29)},  // leap day, a Thursday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    // The dates are given at 12:00 and the results expected at 10:00, so the hour comes from the
    // argument alone.
    EXPECT_EQ(firstWorkingDayInMonth(c.date, 10), QDateTime(c.first, QTime(10, 0)));
    EXPECT_EQ(lastWorkingDayInMonth(c.date, 10), QDateTime(c.last, QTime(10, 0)));
  }
}

// The result can lie before the given time: Monday 23:00 gives 10:00 of the same Monday. From
// Tuesday the 14th, Monday is six days on, the 20th.
TEST(BaseFrameworkWorkingDays, NextWeekDayOnThatWeekdayIsTheSameDay) {
  // 2024-05-13 is a Monday.
  EXPECT_EQ(nextWeekDay(at(2024, 5, 13, 23), Qt::Monday, 10), at(2024, 5, 13, 10));
  EXPECT_EQ(nextWeekDay(at(2024, 5, 14), Qt::Monday, 10), at(2024, 5, 20, 10));
  EXPECT_EQ(nextWeekDay(at(2024, 5, 12), Qt::Monday, 10), at(2024, 5, 13, 10));
  EXPECT_EQ(nextWeekDay(at(2024, 5, 13), Qt::Friday, 10), at(2024, 5, 17, 10));
  // From a Saturday the next Friday is six days on, here across the end of the year.
  EXPECT_EQ(nextWeekDay(at(2024, 12, 28), Qt::Friday, 10), at(2025, 1, 3, 10));
  EXPECT_FALSE(nextWeekDay(QDateTime(), Qt::Monday, 10).isValid());
}

TEST(BaseFrameworkFiles, UnusedFileNameCountsBesideTheTakenOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // ASSERT_TRUE returns from the lambda only, so after a failed open the test goes on, already
  // marked as failed.
  const auto touch = [&](const QString& name) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  // Asking for a name does not reserve it; the answer changes only once a file is there. Counting
  // starts at 2.
  EXPECT_EQ(unusedFileName(dir.filePath("Report.pdf")), dir.filePath("Report.pdf"));
  touch("Report.pdf");
  EXPECT_EQ(unusedFileName(dir.filePath("Report.pdf")), dir.filePath("Report 2.pdf"));
  touch("Report 2.pdf");
  EXPECT_EQ(unusedFileName(dir.filePath("Report.pdf")), dir.filePath("Report 3.pdf"));
  touch("Archive.tar.gz");
  // The number goes before the first dot, so the double ending stays whole.
  EXPECT_EQ(unusedFileName(dir.filePath("Archive.tar.gz")), dir.filePath("Archive 2.tar.gz"));
  QDir(dir.path()).mkdir("Folder");
  EXPECT_EQ(unusedFileName(dir.filePath("Folder")), dir.filePath("Folder 2"));
  // A dangling link holds its name too.
  ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("link.txt")));
  // QFile::exists follows links and reports false for a dangling one, so that check alone would
  // take the name for free.
  EXPECT_EQ(unusedFileName(dir.filePath("link.txt")), dir.filePath("link 2.txt"));
}

}  // namespace
}  // namespace qd
