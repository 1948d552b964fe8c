/*
 * Pins down a decimal type that holds a whole mantissa times a power of ten, keeps 38 significant
 * digits and rounds halves away from zero. Many cases are written as text, read by d() and
 * compared through text(), so the arithmetic checks lean on parsing and printing, which have tests
 * of their own at the start. Division by zero and exponents that grow too large give NaN, which
 * then spreads through further arithmetic and compares as unordered.
 */
#include "platform/kit/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qd {
namespace {

// parse gives NaN for text it cannot read instead of reporting an error, so a mistyped case shows
// up as NaN in the comparison.
Decimal d(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }
std::string text(const Decimal& value) { return value.toString().toStdString(); }

// The largest mantissa of 38 digits; adding one unit makes it 10^38.
const std::string kThirtyEightNines(38, '9');

// Output has no exponent, no trailing fraction zeros and no signed zero. A zero mantissa makes the
// exponent irrelevant: 0.00e99999999999999999999 reads as 0, while 1 with that exponent is NaN.
TEST(Decimal, TextReadsBackInPlainNotation) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"-3.80", "-3.8"},
      {"0.000", "0"},
      {"-0", "0"},
      {"+3", "3"},
      {".5", "0.5"},
      {"-.5", "-0.5"},
      {"5.", "5"},
      {"1e3", "1000"},
      {"12E+2", "1200"},
      {"1.5E-2", "0.015"},
      {"1e-5", "0.00001"},
      {"007.50", "7.5"},
      {"0.00e99999999999999999999", "0"},
      {"123456789012345678901234567890.12345678", "123456789012345678901234567890.12345678"},
      {"0.00000000000000000000000000000000000001", "0.00000000000000000000000000000000000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(d(c.input)), c.expected) << c.input;
    // Printed text must read back to a value that prints the same again.
    EXPECT_EQ(text(d(text(d(c.input)).c_str())), c.expected) << c.input;
  }
}

// Blanks, commas and grouping marks are refused, and an exponent needs at least one digit and no
// fraction. The text NaN is refused too, although toString writes it, so d("NaN") is NaN because
// the parse fails.
TEST(Decimal, RejectsTextThatIsNoPlainNumber) {
  const char* const cases[] = {"",   "1,5", "1.2.3", "abc", " 1",  "1 ", "1e",     "e3",     ".",
                               "+",  "-",   "--1",   "1e+", "1e2.5", "0x10", "NaN", "1'000", "1_000"};
  for (const char* input : cases) {
    EXPECT_FALSE(Decimal::fromString(QString::fromLatin1(input)).has_value()) << input;
    EXPECT_TRUE(d(input).isNaN()) << input;
  }
  // U+FF11 is the fullwidth digit one, which Unicode-aware digit tests such as QChar::isDigit
  // accept.
  EXPECT_FALSE(Decimal::fromString(u"\uFF11").has_value()) << "only ASCII digits count";
}

// Trailing zeros move from the mantissa to the exponent: 1500 with exponent -3 becomes 15 with -1,
// and -120 becomes -12 with 1. Zero has exponent 0 whatever was given, so one number has one
// stored form.
TEST(Decimal, StoresTheNormalisedForm) {
  struct Case {
    Decimal value;
    __int128 mantissa;
    int exponent;
  };
  const Case cases[] = {
      {d("1.50"), 15, -1},
      {d("1000"), 1, 3},
      {d("-0.000"), 0, 0},
      {Decimal::fromParts(1500, -3), 15, -1},
      {Decimal::fromParts(0, 50), 0, 0},
      {Decimal(-120), -12, 1},
  };
  for (const Case& c : cases) {
    // Standard streams have no output operator for __int128, so the mantissas are compared inside
    // EXPECT_TRUE and the message carries the value's text.
    EXPECT_TRUE(c.value.mantissa() == c.mantissa) << text(c.value);
    EXPECT_EQ(c.value.exponent(), c.exponent) << text(c.value);
  }
}

// Tenths are held as whole multiples of 10^-1, so the sum is just 1 + 2 = 3. In double the same
// sum prints as 0.30000000000000004.
TEST(Decimal, SumOfTenthsIsExact) {
  const Decimal sum = d("0.1") + d("0.2");
  EXPECT_EQ(sum, d("0.3"));
  EXPECT_EQ(text(sum), "0.3");
  EXPECT_EQ(text(d("0.3") - d("0.1") - d("0.2")), "0");
}

// Negative places round to tens, hundreds and so on: 1255 at -1 is 125.5 tens, which becomes 126
// and so 1260, while 449 at -3 is 0.449 thousands and becomes 0. With -20000 places the unit
// dwarfs the value, and the result must be 0 rather than an overflow.
TEST(Decimal, RoundsHalfAwayFromZero) {
  struct Case {
    const char* input;
    int places;
    const char* expected;
  };
  const Case cases[] = {
      {"3.455", 2, "3.46"},   {"3.445", 2, "3.45"}, {"-3.455", 2, "-3.46"}, {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},      {"0.005", 2, "0.01"}, {"0.0049", 2, "0"},     {"-0.004", 2, "0"},
      {"99.995", 2, "100"},   {"1.2345", 10, "1.2345"}, {"1234.5", -1, "1230"}, {"1255", -1, "1260"},
      {"949", -2, "900"},     {"950", -3, "1000"},  {"449", -3, "0"},       {"7", -20000, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(d(c.input).rounded(c.places)), c.expected) << c.input << " at " << c.places;
  }
  // As a double 1.005 lies slightly below its written value and would round to 1.00.
  EXPECT_EQ(text(d("1.005").twoDigits()), "1.01");
}

// Missing fraction digits are filled with zeros, a value that rounds to zero loses its minus sign,
// and negative places print no fraction at all.
TEST(Decimal, FixedTextHasExactlyTheFractionDigits) {
  struct Case {
    const char* input;
    int places;
    const char* expected;
  };
  const Case cases[] = {
      {"3.455", 2, "3.46"}, {"7", 2, "7.00"},        {"-0.001", 2, "0.00"}, {"0.5", 0, "1"},
      {"0.1", 3, "0.100"},  {"1234.5", -1, "1230"},  {"-12.3", 1, "-12.3"}, {"0.07", 4, "0.0700"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d(c.input).toFixed(c.places).toStdString(), c.expected) << c.input << " at " << c.places;
  }
  EXPECT_EQ(Decimal::nan().toFixed(2), QStringLiteral("NaN"));
}

// The limit is on significant digits, not on size: 38 nines plus 1 is stored as 1 with exponent
// 38. Adding 0.4 would need a 39th digit and rounds back, while 0.5 rounds up. The zero before the
// decimal point is not significant, so a fraction below 1 keeps 38 places.
TEST(Decimal, KeepsThirtyEightDigitsAndRoundsBeyond) {
  const Decimal largest = d(kThirtyEightNines.c_str());
  EXPECT_EQ(text(largest), kThirtyEightNines);
  EXPECT_EQ(text(-largest), "-" + kThirtyEightNines);
  EXPECT_EQ(text(largest + Decimal(1)), "1" + std::string(38, '0'));
  EXPECT_EQ(text(largest + d("0.5")), "1" + std::string(38, '0'));
  EXPECT_EQ(text(largest + d("0.4")), kThirtyEightNines);
  EXPECT_EQ(text(d((kThirtyEightNines + ".5").c_str())), "1" + std::string(38, '0'));
  EXPECT_EQ(text(d("0.123456789012345678901234567890123456784")), "0.12345678901234567890123456789012345678");
  EXPECT_EQ(text(d("0.123456789012345678901234567890123456785")), "0.12345678901234567890123456789012345679");
  // 2^127 - 1 has 39 digits.
  EXPECT_EQ(text(Decimal::fromParts(std::numeric_limits<__int128>::max(), 0)),
            "170141183460469231731687303715884105730");
}

TEST(Decimal, AddsValuesOfFarApartExponents) {
  EXPECT_EQ(text(Decimal(1) + d("1e-37")), "1.0000000000000000000000000000000000001");
  EXPECT_EQ(text(Decimal(1) + d("1e-38")), "1");  // the 39th digit 1 rounds away
  // Below 1 there are 38 fraction digits to use, so this difference is exact, whereas the sum
  // above would need 39 digits.
  EXPECT_EQ(text(Decimal(1) - d("5e-38")), "0.99999999999999999999999999999999999995");
  EXPECT_EQ(text(Decimal(1) - d("1e-50")), "1");
  // Bringing 1 to the exponent -100 would take a mantissa of 10^100, far beyond __int128, so such
  // a gap cannot be closed by scaling alone. The result must not depend on the order of the
  // operands.
  EXPECT_EQ(text(d("1e-100") + Decimal(1)), "1");
  EXPECT_EQ(text(Decimal(1) - d("1e-100")), "1");
  EXPECT_EQ(text(d("1e40") - d("1e-40")), "1" + std::string(40, '0'));
  EXPECT_EQ(text(d("-2.5") + d("2.50")), "0");
}

// Quotients are rounded to 38 significant digits, not to 38 places: 100 / 3 has only 36 threes
// after the point. One third times three gives 38 nines and not 1, because the quotient was
// already rounded before the multiplication.
TEST(Decimal, MultipliesAndDividesToThirtyEightDigits) {
  struct Case {
    Decimal actual;
    std::string expected;
  };
  const Case cases[] = {
      {Decimal(1) / Decimal(3), "0." + std::string(38, '3')},
      {Decimal(1) / Decimal(3) * Decimal(3), "0." + kThirtyEightNines},
      {Decimal(10) / Decimal(4), "2.5"},
      {Decimal(100) / Decimal(3), "33.333333333333333333333333333333333333"},
      {Decimal(2) / Decimal(-3), "-0.66666666666666666666666666666666666667"},
      {Decimal(1) / Decimal(7), "0.14285714285714285714285714285714285714"},
      {d("12345678901234567890123456789012345678") / d("0.0007"), "17636684144620811271604938270017636683000"},
      {Decimal(0) / Decimal(5), "0"},
      {d("1.1") * d("1.1"), "1.21"},
      {d("0.5") * d("-0.5"), "-0.25"},
      {d("19.99") * Decimal(3), "59.97"},
      {d("12345678901234567890") * d("98765432109876543210"), "1219326311370217952237463801111263526900"},
      {d("123456789012345678901") * d("987654321098765432109"), "121932631137021795225845145533336229230000"},
      // Exact product has 76 digits; its leading 38 survive instead of overflowing.
      {d(kThirtyEightNines.c_str()) * d(kThirtyEightNines.c_str()), "99999999999999999999999999999999999998" +
                                                                        std::string(38, '0')},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.actual), c.expected);
}

TEST(Decimal, NaNComesFromInvalidOperationsAndSpreads) {
  const Decimal nan = Decimal::nan();
  EXPECT_TRUE((Decimal(1) / Decimal(0)).isNaN());
  EXPECT_TRUE((Decimal(0) / Decimal(0)).isNaN());
  // Zero does not absorb NaN: the product is NaN with the operands in either order.
  const Decimal spread[] = {nan + Decimal(1), Decimal(1) - nan, nan * Decimal(0), Decimal(0) * nan,
                            nan / Decimal(1), -nan, nan.abs(), nan.rounded(2)};
  for (const Decimal& value : spread) {
    EXPECT_TRUE(value.isNaN());
    EXPECT_EQ(text(value), "NaN");
  }
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < Decimal(1));
  EXPECT_FALSE(nan > Decimal(1));
  EXPECT_FALSE(nan <= nan);
  EXPECT_FALSE(Decimal(0) == nan);
  // Unordered makes <, > and <= false together, so with a NaN operand the negation of a < b does
  // not mean a >= b.
  EXPECT_EQ(nan <=> Decimal(0), std::partial_ordering::unordered);
  EXPECT_FALSE(nan.isZero());
  EXPECT_FALSE(nan.isNegative());
  EXPECT_FALSE(nan.isInteger());
}

// Mantissas cannot be compared without their exponents: -2.5 is stored as -25 and -2.49 as -249,
// yet -2.49 is the larger. The values of 1e40 exceed the range of __int128 and so cannot be scaled
// to exponent 0.
TEST(Decimal, OrdersNumericallyAcrossExponents) {
  const char* const ascending[] = {"-1e40", "-1000", "-2.5", "-2.49", "-0.001", "0",  "0.0001", "0.1",
                                   "1",     "1.5",   "1.50001", "9.99", "10",   "1e3", "1001",  "1e40"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const Decimal lower = d(ascending[i]);
    const Decimal higher = d(ascending[i + 1]);
    EXPECT_LT(lower, higher) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(higher, lower) << ascending[i + 1] << " > " << ascending[i];
    EXPECT_NE(lower, higher);
  }
  const std::pair<const char*, const char*> equal[] = {{"1.50", "1.5"}, {"1e3", "1000"}, {"0", "-0.000"},
                                                       {"-.5", "-0.50"}};
  for (const auto& [left, right] : equal) {
    EXPECT_EQ(d(left), d(right)) << left << " == " << right;
    EXPECT_EQ(d(left) <=> d(right), std::partial_ordering::equivalent);
  }
}

// 1e10000 still fits and prints as a 1 with 10000 zeros, hence 10001 characters. One power more
// gives NaN, as does a product such as 1e6000 * 1e6000 with exponent 12000.
TEST(Decimal, ExponentBeyondTheRangeOverflowsToNaN) {
  EXPECT_EQ(d("1e10000").toString().size(), 10001);
  EXPECT_TRUE(d("1e10001").isNaN());
  EXPECT_TRUE(d("1e99999999999999999999").isNaN());
  EXPECT_TRUE((d("1e6000") * d("1e6000")).isNaN());
  EXPECT_TRUE((d("1e6000") / d("1e-6000")).isNaN());
  // Integers beyond 38 digits only round.
  EXPECT_EQ(text(d("1e40") + Decimal(7)), "1" + std::string(40, '0'));
  // Below the smallest unit values round to it, half away from zero.
  EXPECT_TRUE(d("4e-10001").isZero());
  // This is 0.6 of the smallest unit, 1e-10000, and rounds up to it, while 4e-10001 is 0.4 of it
  // and becomes zero. Too small a result is therefore zero, not NaN.
  EXPECT_EQ(d("6e-10001"), d("1e-10000"));
  EXPECT_TRUE((d("1e-6000") / d("1e6000")).isZero());
}

TEST(Decimal, ConvertsToIntegersByRounding) {
  struct Case {
    const char* input;
    std::optional<int64_t> expected;
  };
  // Values outside int64_t give no result instead of wrapping. The negative limit lies one further
  // from zero than the positive one, so negating a positive int64_t could not reach it; 1e19 would
  // fit 64 bits only without a sign.
  const Case cases[] = {
      {"2.5", 3},
      {"-2.5", -3},
      {"1e3", 1000},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"1e19", std::nullopt},
      {"1e30", std::nullopt},
      {"0.4", 0},
      {"NaN", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(d(c.input).toInt64(), c.expected) << c.input;
  EXPECT_TRUE(Decimal(int64_t{-42}).isInteger());
  EXPECT_FALSE(d("0.5").isInteger());
}

TEST(Decimal, ConvertsFromAndToDoubleThroughShortestText) {
  EXPECT_EQ(text(Decimal::fromDouble(0.1)), "0.1");
  EXPECT_EQ(text(Decimal::fromDouble(0.1 + 0.2)), "0.30000000000000004");
  EXPECT_EQ(text(Decimal::fromDouble(-2.5)), "-2.5");
  EXPECT_EQ(text(Decimal::fromDouble(1e22)), "1" + std::string(22, '0'));
  EXPECT_EQ(text(Decimal::fromDouble(-0.0)), "0");
  const double tiniest = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(Decimal::fromDouble(tiniest).toDouble(), tiniest);
  EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).isNaN());
  EXPECT_TRUE(Decimal::fromDouble(std::nan("")).isNaN());

  EXPECT_EQ(d("0.1").toDouble(), 0.1);
  EXPECT_EQ(d("-1234.5678").toDouble(), -1234.5678);
  // Decimal reaches further than double: 1e400 turns into infinity, and -1e-400 into a zero. The
  // next check accepts either sign, since -0.0 equals 0.0.
  EXPECT_EQ(d("1e400").toDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(d("-1e-400").toDouble(), 0.0);
  EXPECT_TRUE(std::isnan(Decimal::nan().toDouble()));
}

}  // namespace
}  // namespace qd
