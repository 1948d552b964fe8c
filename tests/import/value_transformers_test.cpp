/*
 * Checks the value transformers in both directions: a stored Value turned into display text, and
 * typed text read back into a Value. Case tables look transformers up by class name through
 * valueTransformerForName, while other checks construct the classes directly. Results depend on
 * process-wide state, namely the default QLocale, the test clock and the library settings
 * provider, so the fixture sets all three before a test and resets them afterwards. Missing input
 * gets its own cases, because transformers differ in answering it with a missing Value, an empty
 * string or a default.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "import/transformers/current_library_settings.h"
#include "import/transformers/vx_date_transformers.h"
#include "import/transformers/vx_decimal_transformers.h"
#include "import/transformers/vx_text_transformers.h"
#include "import/transformers/vx_value_transformer.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

// Takes text rather than a double, so 0.005 reaches the parser exactly as written and the rounding
// cases stay meaningful.
Value decimal(const char* text) { return Value(Decimal::parse(QString::fromLatin1(text))); }

// Runs each test under a locale, a fixed "now" and a library with EUR, day first.
class TransformerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "Today" check and the years guessed for typed dates are worked out from this day, so
    // moving it changes their expected results.
    Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    useLibrary(QStringLiteral("EUR"), false);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  // This state outlives the fixture object; left in place, a German locale or a frozen clock would
  // leak into whichever test runs next.
  void TearDown() override {
    Clock::resetForTesting();
    setCurrentLibrarySettingsProvider(nullptr);
    QLocale::setDefault(QLocale::c());
  }
  static void useLibrary(const QString& currency, bool monthFirst) {
    // Captures by value, because the provider is called after the currency argument has gone. A
    // test may call this again to replace the provider set in SetUp.
    setCurrentLibrarySettingsProvider([=] { return CurrentLibrarySettings{currency, monthFirst}; });
  }
  static void useGerman() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
};

// One stored value with its expected text under the US and the German locale.
struct ShownCase {
  const char* transformer;
  Value stored;
  const char* english;
  const char* german;
};

TEST_F(TransformerTest, NumbersShowInTheUsersLocale) {
  // Percentages are stored as fractions, so 0.07 shows as 7.00%. Exchange rates keep five decimals
  // where amounts keep two: 1.23456789 becomes 1.23457. A missing value shows as empty text,
  // except with the default currency, where the code and its space remain.
  const ShownCase cases[] = {
      {"VXDecimalTransformer", decimal("1234.5"), "1,234.50", "1.234,50"},
      {"VXDecimalTransformer", decimal("-1234567.891"), "-1,234,567.89", "-1.234.567,89"},
      {"VXDecimalTransformer", decimal("0.005"), "0.01", "0,01"},  // half away from zero
      {"VXDecimalTransformer", decimal("999.999"), "1,000.00", "1.000,00"},
      {"VXDecimalTransformer", Value(), "", ""},
      {"VXDecimalTransformer", Value(7), "7.00", "7,00"},  // no Decimal: logged, shown anyway
      {"VXAmountTransformer", decimal("12"), "12.00", "12,00"},
      {"VXExchangeTransformer", decimal("1.23456789"), "1.23457", "1,23457"},
      {"VXPercentTransformer", decimal("0.07"), "7.00%", "7,00%"},
      {"VXPercentTransformer", decimal("0.19"), "19.00%", "19,00%"},
      {"VXPercentTransformer", decimal("-0.075"), "-7.50%", "-7,50%"},
      {"VXPercentTransformer", decimal("12.5"), "1250.00%", "1250,00%"},
      {"VXPercentTransformer", Value(), "", ""},
      {"VXAmountMagicTransformer", Value{{"value", decimal("12.5")}, {"currencyCode", "USD"}}, "12.50",
       "12,50"},
      {"VXAmountDefaultCurrencyTransformer", decimal("1234.5"), "EUR 1,234.50", "EUR 1.234,50"},
      {"VXAmountDefaultCurrencyTransformer", Value(), "EUR ", "EUR "},
  };
  for (const ShownCase& c : cases) {
    const auto transformer = valueTransformerForName(QString::fromLatin1(c.transformer));
    ASSERT_TRUE(transformer) << c.transformer;
    // The previous round left the German locale in place, so the US one has to be set again for
    // each case.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(transformer->transformedValue(c.stored), Value(c.english)) << c.transformer << " " << c.english;
    useGerman();
    EXPECT_EQ(transformer->transformedValue(c.stored), Value(c.german)) << c.transformer << " " << c.german;
  }
}

// Text as typed, and the Value it should be read into.
struct ReadCase {
  const char* transformer;
  Value typed;
  Value stored;
};

TEST_F(TransformerTest, TypedNumbersReadBackWhateverTheSeparators) {
  // With two kinds of separator the later one is the decimal mark, so "1.234,56" and "1,234.56"
  // both give 1234.56. A lone comma is decimal too: "1,234" is 1.234, even under the US locale set
  // here. A currency beside the number yields a map with value and currencyCode, a bare number a
  // plain decimal. Text without digits reads as missing, but as 0 for the integer transformer.
  const ReadCase cases[] = {
      {"VXDecimalTransformer", " -1.234,5 EUR", decimal("-1234.5")},
      {"VXDecimalTransformer", "1.234,56", decimal("1234.56")},
      {"VXDecimalTransformer", "1,234.56", decimal("1234.56")},
      {"VXDecimalTransformer", "1'234.5", decimal("1234.5")},
      {"VXDecimalTransformer", "1,234", decimal("1.234")},
      {"VXDecimalTransformer", "1 234 567", decimal("1234567")},
      {"VXDecimalTransformer", "+3", decimal("3")},
      {"VXDecimalTransformer", "abc", Value()},
      {"VXDecimalTransformer", "", Value()},
      {"VXDecimalTransformer", ".", Value()},
      {"VXDecimalTransformer", Value(), Value()},
      {"VXExchangeTransformer", "1,08765", decimal("1.08765")},
      {"VXPercentTransformer", "19", decimal("0.19")},
      {"VXPercentTransformer", "19 %", decimal("0.19")},
      {"VXPercentTransformer", "7,5%", decimal("0.075")},
      {"VXPercentTransformer", "", Value()},
      {"VXAmountMagicTransformer", "12,50 USD", Value{{"value", decimal("12.5")}, {"currencyCode", "USD"}}},
      {"VXAmountMagicTransformer", "€ 3,20", Value{{"value", decimal("3.2")}, {"currencyCode", "EUR"}}},
      {"VXAmountMagicTransformer", "12,50", decimal("12.5")},
      {"VXAmountMagicTransformer", "USD", Value()},
      {"VXIntegerNumberTransformer", "12 pages", Value(12)},
      {"VXIntegerNumberTransformer", "pages", Value(0)},
  };
  for (const ReadCase& c : cases) {
    const auto transformer = valueTransformerForName(QString::fromLatin1(c.transformer));
    ASSERT_TRUE(transformer) << c.transformer;
    EXPECT_EQ(transformer->reverseTransformedValue(c.typed), c.stored)
        << c.transformer << " " << c.typed.toString().toStdString();
  }
}

TEST_F(TransformerTest, DollarAmountsTakeTheLibrarysDollarCurrency) {
  // The dollar sign alone does not say which dollar, so the expected code comes from the library
  // settings.
  useLibrary(QStringLiteral("CAD"), false);
  EXPECT_EQ(VXAmountMagicTransformer().reverseTransformedValue(Value("$ 10")),
            (Value{{"value", decimal("10")}, {"currencyCode", "CAD"}}));
}

TEST_F(TransformerTest, IbansAreNormalisedAndOnlyValidOnesReadBack) {
  const VXIBANTransformer iban;
  EXPECT_EQ(iban.transformedValue("de89 3704 0044 0532 0130 00"), Value("DE89370400440532013000"));
  EXPECT_EQ(iban.reverseTransformedValue("de89 3704 0044 0532 0130 00"), Value("DE89370400440532013000"));
  // Only the last digit differs from the valid number above, which breaks the checksum. The answer
  // is an empty string, not a missing Value, and missing input gives the same.
  EXPECT_EQ(iban.reverseTransformedValue("DE89 3704 0044 0532 0130 01"), Value(""));
  EXPECT_EQ(iban.reverseTransformedValue(Value()), Value(""));
}

TEST_F(TransformerTest, TextAndSwitchTransformers) {
  const ShownCase cases[] = {
      {"VXUppercaseTransformer", "Rechnung", "RECHNUNG", "RECHNUNG"},
      {"VXStringTransformer", Value(42), "42", "42"},
      {"VXStringTransformer", decimal("12.50"), "12.5", "12.5"},
      {"VXIntegerNumberTransformer", Value(5), "5", "5"},
  };
  for (const ShownCase& c : cases) {
    // Only the english column is compared here; the locale stays the US one from SetUp.
    EXPECT_EQ(valueTransformerForName(QString::fromLatin1(c.transformer))->transformedValue(c.stored),
              Value(c.english))
        << c.transformer;
  }
  EXPECT_TRUE(VXStringTransformer().transformedValue(Value()).isMissing());
  // Missing counts as no, so the YES transformer gives false and the NO transformer true. Any
  // nonzero number, such as 2, counts as yes.
  EXPECT_EQ(VXYESTransformer().transformedValue(Value()), Value(false));
  EXPECT_EQ(VXYESTransformer().transformedValue(Value(2)), Value(true));
  EXPECT_EQ(VXYESTransformer().transformedValue(Value("yes")), Value(true));
  EXPECT_EQ(VXNOTransformer().transformedValue(Value()), Value(true));
  EXPECT_EQ(VXNOTransformer().transformedValue(Value(true)), Value(0));
  EXPECT_EQ(VXNOTransformer().transformedValue(Value(false)), Value(1));
}

TEST_F(TransformerTest, RegistryKnowsEachClassAndWhichReadBack) {
  // The flag tells whether a transformer can also turn typed text back into a value.
  const struct {
    const char* name;
    bool reverse;
  } cases[] = {{"VXRelativeDateTransformer", false},
               {"VXShortDateTransformer", true},
               {"VXLongDateTransformer", true},
               {"VXDecimalTransformer", true},
               {"VXExchangeTransformer", true},
               {"VXAmountTransformer", true},
               {"VXAmountMagicTransformer", true},
               {"VXAmountDefaultCurrencyTransformer", true},
               {"VXPercentTransformer", true},
               {"VXIBANTransformer", true},
               {"VXIntegerNumberTransformer", true},
               {"VXUppercaseTransformer", false},
               {"VXStringTransformer", false},
               {"VXYESTransformer", false},
               {"VXNOTransformer", false}};
  for (const auto& c : cases) {
    const auto transformer = valueTransformerForName(QString::fromLatin1(c.name));
    ASSERT_TRUE(transformer) << c.name;
    EXPECT_EQ(transformer->allowsReverseTransformation(), c.reverse) << c.name;
  }
  // An unknown name gives a null pointer, which is why the loops above assert the lookup before
  // using its result.
  EXPECT_EQ(valueTransformerForName(QStringLiteral("NSUnknownTransformer")), nullptr);
  EXPECT_EQ(transformedValue<VXAmountTransformer>(decimal("3")), Value("3.00"));
}

TEST_F(TransformerTest, DatesShowInTheUsersLocale) {
  // Stored dates are moments, here local midnight, not bare QDate values.
  const Value march5(QDate(2022, 3, 5).startOfDay());
  EXPECT_EQ(VXShortDateTransformer().transformedValue(march5), Value("3/5/22"));
  EXPECT_EQ(VXRelativeDateTransformer().transformedValue(march5), Value("Mar 5, 2022"));
  EXPECT_EQ(VXRelativeDateTransformer().transformedValue(Value(Clock::now())).toString(), u"Today");
  // Only the beginning is compared, which leaves open whatever text follows the date.
  EXPECT_TRUE(
      VXLongDateTransformer().transformedValue(march5).toString().startsWith(u"Saturday, March 5, 2022"));
  // Text that is no date becomes an empty string, while a missing Value stays missing in the check
  // below.
  EXPECT_EQ(VXShortDateTransformer().transformedValue(Value("no date")), Value(""));
  EXPECT_TRUE(VXRelativeDateTransformer().transformedValue(Value()).isMissing());
  useGerman();
  EXPECT_EQ(VXShortDateTransformer().transformedValue(march5), Value("05.03.22"));
  EXPECT_EQ(VXRelativeDateTransformer().transformedValue(march5), Value("05.03.2022"));
  EXPECT_EQ(VXRelativeDateTransformer().transformedValue(Value(Clock::now())).toString(), u"Heute");
  EXPECT_TRUE(
      VXLongDateTransformer().transformedValue(march5).toString().startsWith(u"Samstag, 5. März 2022"));
}

// Expected dates for both field orders. An invalid dayFirst means the text must read as missing;
// if only monthFirst is invalid, that order is skipped.
struct TypedDateCase {
  const char* typed;
  QDate dayFirst;
  QDate monthFirst;
};

// Without a year, "20.7." lies 35 days ahead of now and becomes 2024, while "18.6." stays in 2025.
// Two-digit years reach 20 years ahead: 45 gives 2045, but 46 gives 1946. Day 32 of January rolls
// over to 1 February, whereas day 0 is rejected. A lone "17" takes the current month and year.
TEST_F(TransformerTest, TypedDatesReadBack) {
  // Now is 15 June 2025.
  const TypedDateCase cases[] = {
      {"3.4.25", QDate(2025, 4, 3), QDate(2025, 3, 4)},
      {"3/4/2025", QDate(2025, 4, 3), QDate(2025, 3, 4)},
      {"17", QDate(2025, 6, 17), QDate(2025, 6, 17)},
      {"20.7.", QDate(2024, 7, 20), QDate()},            // a month ahead is last year's
      {"18.6.", QDate(2025, 6, 18), QDate()},            // three days ahead stays this year
      {"1.1.00", QDate(2025, 1, 1), QDate(2025, 1, 1)},  // year 00 counts as none
      {"3.4.45", QDate(2045, 4, 3), QDate(2045, 3, 4)},
      {"3.4.46", QDate(1946, 4, 3), QDate(1946, 3, 4)},
      {"32.1.2025", QDate(2025, 2, 1), QDate()},  // rolls over as the calendar does
      {"2023-12-24", QDate(2023, 12, 24), QDate(2023, 12, 24)},
      {"24 Dec 2023", QDate(2023, 12, 24), QDate(2023, 12, 24)},  // words: the finder reads it
      {"5. März 2022", QDate(2022, 3, 5), QDate(2022, 3, 5)},
      {"0.5.2024", QDate(), QDate()},
      {"heute", QDate(), QDate()},
      {"", QDate(), QDate()},
  };
  for (const TypedDateCase& c : cases) {
    for (const bool monthFirst : {false, true}) {
      const QDate expected = monthFirst ? c.monthFirst : c.dayFirst;
      // Texts such as "20.7." are left out for month first, but "heute", invalid in both columns,
      // is still tested in both orders.
      if (monthFirst && !expected.isValid() && c.dayFirst.isValid()) continue;  // not a month-first case
      useLibrary(QStringLiteral("EUR"), monthFirst);
      // The table holds UTF-8, and decoding it as such keeps the umlaut in "März" intact for the
      // month name.
      const Value read = VXShortDateTransformer().reverseTransformedValue(QString::fromUtf8(c.typed));
      if (!expected.isValid()) {
        EXPECT_TRUE(read.isMissing()) << c.typed;
        continue;
      }
      EXPECT_EQ(read, Value(expected.startOfDay())) << c.typed << (monthFirst ? " month first" : "");
    }
  }
  EXPECT_TRUE(VXLongDateTransformer().reverseTransformedValue(Value()).isMissing());
}

}  // namespace
}  // namespace qd
