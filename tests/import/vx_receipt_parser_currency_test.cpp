/*
 * Tests finding currency mentions in a text. findInText returns them in order of appearance, with
 * the default currency settling symbols that several currencies share, and leaves the winner in
 * the parser for currencyCode() to read. That winner lasts until the next search, so the two calls
 * belong together on one object.
 */
#include "import/parsers/vx_receipt_parser_currency.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace qd {
namespace {

struct CurrencyCase {
  const char* text;
  const char* defaultCurrency;
  QStringList mentions;  // the code of each mention, "" for one without a code
  const char* winner;    // nullptr when there is none
};

// A mention without a code stays as an empty entry, so the list still shows how many mentions
// there were and where.
QStringList codes(const std::vector<FoundCurrency>& found) {
  QStringList result;
  for (const FoundCurrency& mention : found)
    result << (mention.currencyCode.isNull() ? QString() : mention.currencyCode);
  return result;
}

TEST(VXReceiptParserCurrency, CountsMentionsAndPicksTheWinner) {
  const QString eur = QStringLiteral("EUR");
  const QString usd = QStringLiteral("USD");
  // The winner is the currency mentioned most often, whatever the amounts: in "5 USD, 3 EUR, 2
  // EUR" EUR has two mentions against one. On a tie the one named first wins. A bare $ follows a
  // default of CAD, but with EUR as default it means USD; US$ means USD even when the default is
  // CAD.
  const CurrencyCase cases[] = {
      {"Total 12,50 € (EUR 12,50)", "EUR", {eur, eur}, "EUR"},
      {"10 $", "CAD", {QStringLiteral("CAD")}, "CAD"},
      {"10 $", "EUR", {usd}, "USD"},
      {"500 ¥", "CNY", {QStringLiteral("CNY")}, "CNY"},
      {"500 ¥", nullptr, {QStringLiteral("JPY")}, "JPY"},
      {"5 USD, 3 EUR, 2 EUR", nullptr, {usd, eur, eur}, "EUR"},
      {"1 EUR and 1 USD", nullptr, {eur, usd}, "EUR"},
      {"1 USD and 1 EUR", nullptr, {usd, eur}, "USD"},
      {"Europe", nullptr, {}, nullptr},
      {"EURO2", nullptr, {eur}, "EUR"},
      {"3 euros", nullptr, {eur}, "EUR"},
      {"CHF 5 oder 5 Sfr", nullptr, {QStringLiteral("CHF"), QStringLiteral("CHF")}, "CHF"},
      {"$A 20", "USD", {QStringLiteral("AUD")}, "AUD"},
      {"A$ 20 und AU$ 5", nullptr, {QStringLiteral("AUD"), QStringLiteral("AUD")}, "AUD"},
      {"US$ 20", "CAD", {usd}, "USD"},
      {"x$5", "CAD", {QStringLiteral("CAD")}, "CAD"},  // a symbol counts wherever it stands
      {"£12 / 12 GBP / 3 DM",
       nullptr,
       {QStringLiteral("GBP"), QStringLiteral("GBP"), QStringLiteral("DEM")},
       "GBP"},
      {"Chfoo usdx", nullptr, {}, nullptr},
      {"5 ſfr", nullptr, {QString()}, nullptr},  // long s matches "s" but is no stored mention
      {"", "EUR", {}, nullptr},
  };
  for (const CurrencyCase& c : cases) {
    VXReceiptParserCurrency parser;
    const std::vector<FoundCurrency> found =
        parser.findInText(QString::fromUtf8(c.text), false,
                          c.defaultCurrency ? QString::fromLatin1(c.defaultCurrency) : QString());
    EXPECT_EQ(codes(found), c.mentions) << c.text;
    EXPECT_EQ(parser.currencyCode(), c.winner ? QString::fromLatin1(c.winner) : QString()) << c.text;
    // Checked apart because an empty and a null string compare equal; no winner must give a null
    // one.
    EXPECT_EQ(parser.currencyCode().isNull(), c.winner == nullptr) << c.text;
  }
}

TEST(VXReceiptParserCurrency, BlockSeesEachMentionWithItsRange) {
  const QString text = QStringLiteral("Total 12,50 € (EUR 12,50)");
  QStringList seen;
  VXReceiptParserCurrency().findInText(
      text, true, QString(), [&](const QString& searched, TextRange range, const QString& code) {
        EXPECT_EQ(searched, text);
        // Cutting the range out of the text shows that it covers just the symbol or the code,
        // without the amount.
        seen << searched.mid(range.location, range.length) + QLatin1Char('=') + code;
      });
  EXPECT_EQ(seen, (QStringList{QStringLiteral("€=EUR"), QStringLiteral("EUR=EUR")}));
}

TEST(VXReceiptParserCurrency, ANewSearchReplacesTheWinner) {
  VXReceiptParserCurrency parser;
  parser.findInText(QStringLiteral("10 EUR"));
  EXPECT_EQ(parser.currencyCode(), QStringLiteral("EUR"));
  parser.findInText(QStringLiteral("nothing"));
  EXPECT_TRUE(parser.currencyCode().isNull());
}

TEST(VXReceiptParserCurrency, EntriesHaveTheirDictionaryForm) {
  EXPECT_EQ((FoundCurrency{QStringLiteral("EUR"), {}}).toValue(),
            (Value{{QStringLiteral("currencyCode"), "EUR"}}));
  // The key stays present with a null value when there is no code.
  EXPECT_EQ((FoundCurrency{QString(), {}}).toValue(),
            (Value{{QStringLiteral("currencyCode"), Value::null()}}));
}

}  // namespace
}  // namespace qd
