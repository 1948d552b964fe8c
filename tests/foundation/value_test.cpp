/*
 * Pins down the rules of a value type that can hold several kinds: equality compares the kind too,
 * strict readers differ from converting ones, and copies stay independent when one of them is
 * changed.
 */
#include "platform/kit/value.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(Value, KeepsKindsApart) {
  EXPECT_NE(Value(true), Value(1));
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(1), Value(Decimal(1)));
  // Missing and null are different states, though isNone covers both.
  EXPECT_NE(Value(), Value::null());
  EXPECT_EQ(Value(Decimal::parse(u"1.50")), Value(Decimal::parse(u"1.5")));
  EXPECT_TRUE(Value().isNone());
  EXPECT_TRUE(Value::null().isNone());
  EXPECT_EQ(Value("x").kind(), Value::Kind::String);
}

TEST(Value, StrictAccessorsFallBackAndTolerantReadersConvert) {
  const Value text("12.50");
  // The strict reader gives the fallback for any text. The converting asInt reads "12" but gives
  // nothing for "12.50", which is not whole.
  EXPECT_EQ(text.toInt(7), 7);
  EXPECT_EQ(text.asDecimal()->toString(), QStringLiteral("12.5"));
  EXPECT_FALSE(text.asInt());
  EXPECT_EQ(Value("12").asInt(), 12);
  EXPECT_EQ(Value(2.0).asInt(), 2);
  // A double converts by its short decimal form, not by its exact binary value, which would add a
  // tail of digits.
  EXPECT_EQ(Value(0.1).asDecimal()->toString(), QStringLiteral("0.1"));
  EXPECT_EQ(Value(true).asInt(), 1);
  EXPECT_EQ(Value("yes").asBool(), true);
  EXPECT_EQ(Value(int64_t(0)).asBool(), false);
  EXPECT_FALSE(Value("maybe").asBool());
  EXPECT_FALSE(Value::null().asDecimal());
}

TEST(Value, ObjectsAndArraysCopyOnWrite) {
  Value a{{"k", 1}};
  Value b = a;
  // The copy may share its content until this insert, which must leave the original's "k" at 1.
  b.insert(QStringLiteral("k"), 2);
  b.insert(QStringLiteral("n"), Value(ValueArray{}));
  EXPECT_EQ(a["k"], Value(1));
  EXPECT_EQ(b["k"], Value(2));
  EXPECT_TRUE(a["missing"].isMissing());
  EXPECT_TRUE(Value(3)["k"].isMissing());
  Value list;
  // Appending to a missing value turns it into an array.
  list.append(Value("x"));
  Value copy = list;
  copy.append(Value("y"));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_TRUE(copy.at(5).isMissing());
  b.remove(QStringLiteral("k"));
  EXPECT_FALSE(b.contains(QStringLiteral("k")));
}

}  // namespace
}  // namespace qd
