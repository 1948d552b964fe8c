/*
 * Checks the conversions from a Value to text and to true or false, from text to an integer, and
 * from typed text to a date. The conversions that can fail differ in how they say so: toString
 * returns an empty optional, toInt returns 0, and the date reader returns an invalid QDateTime.
 * Table cases print their input on failure.
 */
#include "platform/kit/value_text.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/kit/human_date.h"

namespace qd {
namespace {

TEST(ValueText, PlainTextOfEachKind) {
  EXPECT_EQ(toString(Value("Rechnung")), QStringLiteral("Rechnung"));
  EXPECT_EQ(toString(Value(42)), QStringLiteral("42"));
  EXPECT_EQ(toString(Value(0.1)), QStringLiteral("0.1"));
  EXPECT_EQ(toString(Value(Decimal::parse(u"12.50"))), QStringLiteral("12.5"));
  EXPECT_EQ(toString(Value(true)), QStringLiteral("1"));
  EXPECT_EQ(toString(Value(QByteArray("abc"))), QStringLiteral("abc"));
  EXPECT_EQ(toString(Value(QDateTime(QDate(2024, 3, 5), QTime(11, 0), Qt::UTC))),
            QStringLiteral("2024-03-05T11:00:00.000Z"));
  // A default Value, a null and an array have no text at all, which differs from having an empty
  // one.
  EXPECT_FALSE(toString(Value()));
  EXPECT_FALSE(toString(Value::null()));
  EXPECT_FALSE(toString(Value(ValueArray{1})));
}

TEST(ValueText, IntegerAtTheStartOfText) {
  // Leading blanks and a sign are accepted, then digits count up to the first other character:
  // "12.9" gives 12, but "- 5" gives 0 because a blank follows the sign. Numbers too large for int
  // stop at its limits.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12},
               {"  -7 days", -7},
               {"+3", 3},
               {"12.9", 12},
               {"abc", 0},
               {"", 0},
               {"- 5", 0},
               {"99999999999", INT_MAX},
               {"-99999999999", INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(toInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ValueText, TruthOfValues) {
  // Text is judged by its content: "no" and "0" are false, " 007" is true.
  const struct {
    Value value;
    bool truth;
  } cases[] = {{Value(true), true},  {Value(false), false}, {Value(2), true},      {Value(0), false},
               {Value("yes"), true}, {Value("True"), true}, {Value(" 007"), true}, {Value("0"), false},
               {Value("no"), false}, {Value(""), false},    {Value(), false},      {Value::null(), false}};
  for (const auto& c : cases)
    EXPECT_EQ(boolValue(c.value), c.truth) << toString(c.value).value_or("-").toStdString();
}

TEST(HumanDate, ReadsIsoDatesOnly) {
  EXPECT_EQ(vxDateFromHumanString(QStringLiteral(" 2023-12-24 ")), QDate(2023, 12, 24).startOfDay());
  EXPECT_EQ(vxDateFromHumanString(QStringLiteral("2023-12-24 10:30")),
            QDateTime(QDate(2023, 12, 24), QTime(10, 30)));
  EXPECT_EQ(vxDateFromHumanString(QStringLiteral("2023-12-24T10:30:00Z")),
            QDateTime(QDate(2023, 12, 24), QTime(10, 30), Qt::UTC));
  // QDateTime compares instants, so 10:30 at +01:00 equals 9:30 UTC.
  EXPECT_EQ(vxDateFromHumanString(QStringLiteral("2023-12-24T10:30:00+01:00")),
            QDateTime(QDate(2023, 12, 24), QTime(9, 30), Qt::UTC));
  // 2023-02-30 and hour 25 have the right shape but do not exist.
  for (const char* text : {"24.12.2023", "12/24/2023", "2023-02-30", "2023-12-24T25:00", "today", ""}) {
    EXPECT_FALSE(vxDateFromHumanString(QString::fromLatin1(text)).isValid()) << text;
  }
}

}  // namespace
}  // namespace qd
