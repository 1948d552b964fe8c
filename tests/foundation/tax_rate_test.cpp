/*
 * Pins down how tax rates become map keys, JSON and display text, and how typed text becomes a
 * rate. Keys and JSON have to be the same in every locale, while display text takes its decimal
 * separator from the locale passed in, or from the default one. One test switches locale settings
 * that the whole process shares, so its reset at the end must run before other tests do.
 */
#include "foundation/json.h"
#include "foundation/tax_rate.h"

#include <gtest/gtest.h>

#include <clocale>

namespace qd {
namespace {

TEST(TaxRateKey, FormatsAtMostFourFractionDigits) {
  // Zeros left after rounding to four digits are dropped: 19.00001 becomes 19.0000 and then 19.
  // The two ties go to the even digit, 0.00005 to 0.0000 and 0.00015 to 0.0002.
  const std::pair<double, const char*> cases[] = {
      {19, "19"}, {19.0, "19"}, {19.00001, "19"}, {7.0, "7"}, {5.5, "5.5"}, {9.975, "9.975"},
      {2.12345678, "2.1235"}, {100, "100"}, {0.00004, "0"}, {0.00005, "0"}, {0.00015, "0.0002"}, {0, "0"}};
  for (const auto& [rate, key] : cases) EXPECT_EQ(qyKeyForTaxRate(rate), QLatin1String(key)) << rate;
  EXPECT_EQ(taxRateKey(5.5), QStringLiteral("5.5"));
}

TEST(TaxRateKey, KeyPathSafeFormIsTheRateTimesTenThousand) {
  // Multiplying by 10000 turns the four fraction digits into whole ones, so 9.975 gives 99750 and
  // no dot is left that a key path would split at.
  const std::pair<double, const char*> cases[] = {
      {19, "190000"}, {5.5, "55000"}, {9.975, "99750"}, {7.7, "77000"}, {2.1, "21000"}, {0, "0"}};
  for (const auto& [rate, key] : cases) EXPECT_EQ(qyKeyForTaxRateKVSafe(rate), QLatin1String(key)) << rate;
}

TEST(ParseTaxRate, AcceptsCommaPercentAndTheRangeUpToHundred) {
  // A comma is a decimal separator here, not a grouping mark, so "1,000" is the rate 1 and not a
  // thousand.
  const std::pair<const char*, double> valid[] = {{"19", 19}, {"19%", 19}, {"7,7", 7.7}, {"100", 100}, {"1,000", 1}};
  for (const auto& [text, rate] : valid) EXPECT_EQ(parseTaxRate(QString::fromUtf8(text)), rate) << text;
  // Zero is refused as input although it has a key, and 100 is the last rate accepted. Mixed
  // separators and exponents are refused as a whole, not read up to the odd character.
  for (const char* text : {"0", "-5", "100.5", "abc", "", "1.000,5", "1e1"})
    EXPECT_FALSE(parseTaxRate(QString::fromUtf8(text))) << text;
}

TEST(FormatTaxRate, UsesTheLocaleSeparator) {
  EXPECT_EQ(formatTaxRate(5.5, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("5.5"));
  EXPECT_EQ(formatTaxRate(5.5, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("5,5"));
  EXPECT_EQ(formatTaxRate(19, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("19"));
  // Shows two rules at once: no grouping dot after the 1, and rounding to four fraction digits.
  EXPECT_EQ(formatTaxRate(1000.12345, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1000,1235"));
}

TEST(DefaultTaxRates, FollowTheLocaleRegion) {
  const TaxRateMap de = defaultTaxRatesForCurrentRegion(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(de, (TaxRateMap{{"19", {19}}, {"7", {7}}}));
  const TaxRateMap ca = defaultTaxRatesForCurrentRegion(QLocale(QLocale::French, QLocale::Canada));
  EXPECT_EQ(ca.size(), 4u);
  EXPECT_EQ(ca.at(QStringLiteral("9.975")).rate, 9.975);
  EXPECT_EQ(defaultTaxRatesForCurrentRegion(QLocale(QLocale::French, QLocale::France)).size(), 4u);
  // An empty map is a valid answer. Regions without default rates get no fallback set.
  EXPECT_TRUE(defaultTaxRatesForCurrentRegion(QLocale(QLocale::English, QLocale::UnitedStates)).empty());
  EXPECT_TRUE(defaultTaxRatesForCurrentRegion(QLocale(QLocale::English, QLocale::Antarctica)).empty());
}

TEST(TaxRateJSON, EncodesAsRateObjectAndDecodesTolerantly) {
  EXPECT_EQ(stableJSONString(taxRateMapToValue({{"19", {19}}, {"5.5", {5.5}}})),
            QStringLiteral(R"({"19":{"rate":19},"5.5":{"rate":5.5}})"));
  EXPECT_EQ(TaxRate::fromJSONValue(*parseJSON(QByteArray(R"({"rate":7.5,"extra":1})"))), TaxRate{7.5});
  EXPECT_FALSE(TaxRate::fromJSONValue(*parseJSON(QByteArray("{}"))));
  // The rate has to be a JSON number; text that looks like one is not converted.
  EXPECT_FALSE(TaxRate::fromJSONValue(*parseJSON(QByteArray(R"({"rate":"7"})"))));
  // A bad entry is dropped alone: "x" has no rate and goes, "7" stays.
  EXPECT_EQ(taxRateMapFromValue(*parseJSON(QByteArray(R"({"7":{"rate":7},"x":{}})"))).size(), 1u);
}

// The keys travel between devices: a German process must write what an American one does.
TEST(TaxRateLocale, KeysIgnoreTheProcessLocale) {
  const QByteArray before = qgetenv("LC_ALL");
  // The C library's locale and Qt's default are separate settings, and both are switched. Key code
  // that formats through a German locale would write 5,5 here.
  qputenv("LC_ALL", "de_DE.UTF-8");
  std::setlocale(LC_ALL, "");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  EXPECT_EQ(qyKeyForTaxRate(5.5), QStringLiteral("5.5"));
  EXPECT_EQ(qyKeyForTaxRate(9.975), QStringLiteral("9.975"));
  EXPECT_EQ(qyKeyForTaxRate(2.12345678), QStringLiteral("2.1235"));
  EXPECT_EQ(qyKeyForTaxRateKVSafe(1234.5), QStringLiteral("12345000"));  // no grouping dots
  EXPECT_EQ(parseTaxRate(QStringLiteral("7.5")), 7.5);
  EXPECT_EQ(parseTaxRate(QStringLiteral("7,5")), 7.5);
  EXPECT_FALSE(parseTaxRate(QStringLiteral("1.000,5")));
  EXPECT_EQ(formatTaxRate(5.5), QStringLiteral("5,5"));  // display follows the default locale
  // No locale is passed, so the German default set above picks the region and with it the rates 19
  // and 7.
  EXPECT_EQ(stableJSONString(taxRateMapToValue(defaultTaxRatesForCurrentRegion())),
            QStringLiteral(R"({"19":{"rate":19},"7":{"rate":7}})"));

  // The checks above are EXPECTs, which do not leave the test. A failing ASSERT would skip this
  // reset and hand the German default to later tests.
  QLocale::setDefault(QLocale::c());
  qputenv("LC_ALL", before);
  std::setlocale(LC_ALL, "C");
}

TEST(TaxRateLocale, DisplayTextHasAsciiDigitsInEveryLocale) {
  // Number formatting in the first three locales can use digits other than 0 to 9, which would
  // fail the checks below.
  const QLocale locales[] = {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Bengali, QLocale::Bangladesh),
                             QLocale(QLocale::Persian, QLocale::Iran), QLocale(QLocale::German, QLocale::Germany)};
  for (const QLocale& locale : locales) {
    const QString text = formatTaxRate(9.975, locale);
    SCOPED_TRACE(locale.name().toStdString() + " " + text.toStdString());
    ASSERT_TRUE(text.startsWith(QStringLiteral("9")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("975")));
    // Taking 4 off the size accounts for the leading 9 and the trailing 975. With "9.975" this is
    // mid(1, 1), the dot; a separator of several characters is covered too.
    EXPECT_EQ(text.mid(1, text.size() - 4), locale.decimalPoint());
  }
}

}  // namespace
}  // namespace qd
