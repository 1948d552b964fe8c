/*
 * Checks how dashboard documents become a VAT return, a nested value with the period, the year and
 * the amounts by code number. Revenue is split by its tax lines: each rate's tax is turned back
 * into its base, and the net and tax not covered by these lines go to codes 35 and 36. The tax of
 * expenses adds up in code 66. Bases are texts in whole units and tax amounts are texts with a
 * comma and two decimals, so the tests compare strings.
 */
#include <gtest/gtest.h>

#include "foundation/json.h"
#include "library/property_list.h"
#include "platform/kit/dates.h"
#include "window/dashboard/vat_return.h"

namespace qd::testing {
namespace {

// Both dates get the same value, so it makes no difference to a test which of them the return
// reads.
DashboardDocument dated(const QDateTime& date) {
  DashboardDocument document;
  document.significantDate = document.periodDate = date;
  return document;
}

// A credit booking with its net, its total tax and the tax lines by rate key.
DashboardDocument revenue(const char* net, const char* tax, std::map<QString, Decimal> lines) {
  DashboardDocument document = dated(dateWithYear(2024, 5, 3));
  document.credit = true;
  document.net = Decimal::parse(QString::fromLatin1(net));
  document.tax = Decimal::parse(QString::fromLatin1(tax));
  ValueObject stored;
  for (const auto& [rate, amount] : lines) stored.emplace(rate, Value(amount));
  // The tax lines are kept as JSON text with the rate as key, so a 19 % line of 190 is stored
  // under "19".
  document.taxDetailsJson = Value(stableJSONString(Value(std::move(stored))));
  return document;
}

TEST(VatReturnTest, ThePeriodOfTheDocumentsDates) {
  // Dates within one month give its number, dates across months of one quarter give 41 to 44, and
  // a span that leaves the quarter gives an empty text, even when it is only two days long as from
  // 31 March to 1 April.
  struct Case {
    QDateTime earliest, latest;
    QString period;
  } cases[] = {
      {dateWithYear(2024, 5, 2), dateWithYear(2024, 5, 30), "5"},
      {dateWithYear(2024, 2, 1), dateWithYear(2024, 3, 31), "41"},
      {dateWithYear(2024, 4, 1), dateWithYear(2024, 6, 30), "42"},
      {dateWithYear(2024, 7, 1), dateWithYear(2024, 9, 30), "43"},
      {dateWithYear(2024, 10, 1), dateWithYear(2024, 12, 31), "44"},
      {dateWithYear(2024, 3, 31), dateWithYear(2024, 4, 1), ""},
      {dateWithYear(2023, 12, 31), dateWithYear(2024, 1, 1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earliest.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(vatPeriod(c.earliest, c.latest), c.period);
    // The later document comes first, so the period has to come from the earliest and latest dates
    // and not from the order of the list.
    const Value ustva = vatReturn({dated(c.latest), dated(c.earliest)})["UStVA"];
    EXPECT_EQ(ustva["Voranmeldungszeitraum"].toString(), c.period);
    // The latest date sets the year: 31 December 2023 with 1 January 2024 gives 2024, although the
    // period is empty.
    EXPECT_EQ(ustva["Veranlagungsjahr"].toString(), QString::number(yearOfCommonEra(c.latest)));
  }
}

TEST(VatReturnTest, OnlyNineteenPercentGivesCode81And35HoldsTheRest) {
  // 190 tax at 19 % is a base of 1000; the other 234.99 of net carry 7.01 of tax at no
  // rate line (tax-free revenue, other rates).
  const Value codes = vatReturn({revenue("1234.99", "197.01", {{"19", Decimal(190)}})})["UStVA"]["Kennziffern"];
  EXPECT_EQ(codes["81"].toString(), QStringLiteral("1000"));
  // Without a 7 % line the code is left out, not written as zero.
  EXPECT_FALSE(codes.contains(QStringLiteral("86")));
  // 1234.99 less the base of 1000 leaves 234.99, cut to 234; below, 197.01 less 190 leaves 7.01.
  EXPECT_EQ(codes["35"].toString(), QStringLiteral("234"));
  EXPECT_EQ(codes["36"].toString(), QStringLiteral("7,01"));
  // With no expense in the list the input tax is still written, as zero.
  EXPECT_EQ(codes["66"].toString(), QStringLiteral("0,00"));
}

TEST(VatReturnTest, BasesAreWholeUnitsWithTheCentsCutOff) {
  // 234.6481 tax at 19 % is a base of 1234.99.
  const Value codes =
      vatReturn({revenue("1234.99", "234.6481", {{"19", Decimal::parse(u"234.6481")}})})["UStVA"]["Kennziffern"];
  // Rounding would give 1235 here.
  EXPECT_EQ(codes["81"].toString(), QStringLiteral("1234"));
  EXPECT_EQ(wholeUnitsText(Decimal::parse(u"1234.99")), QStringLiteral("1234"));
  // Towards zero for a negative base (a credit note), never a unit more.
  EXPECT_EQ(wholeUnitsText(Decimal::parse(u"-12.7")), QStringLiteral("-12"));
  // Cutting -0.5 leaves zero, which must not keep the minus sign.
  EXPECT_EQ(wholeUnitsText(Decimal::parse(u"-0.5")), QStringLiteral("0"));
}

TEST(VatReturnTest, SevenAndNineteenPercentAndTheInputTax) {
  DashboardDocument expense = dated(dateWithYear(2024, 5, 9));
  expense.tax = Decimal::parse(u"15.20");
  DashboardDocument plainExpense = dated(dateWithYear(2024, 5, 10));  // credit unset: an expense
  plainExpense.tax = Decimal::parse(u"0.8");
  const Value codes = vatReturn({revenue("300", "26", {{"19", Decimal(19)}, {"7", Decimal(7)}}), expense,
                                 plainExpense})["UStVA"]["Kennziffern"];
  // 19 / 0.19 and 7 / 0.07 are 100 each, so 100 of the 300 net is left for code 35, and 26 - 19 -
  // 7 leaves no tax for code 36.
  EXPECT_EQ(codes["81"].toString(), QStringLiteral("100"));
  EXPECT_EQ(codes["86"].toString(), QStringLiteral("100"));
  EXPECT_EQ(codes["35"].toString(), QStringLiteral("100"));
  // Present whenever the revenue carries tax: here none beside the two rates.
  EXPECT_EQ(codes["36"].toString(), QStringLiteral("0,00"));
  // Both expenses count, 15.20 + 0.80, so a document whose credit is unset is treated like one.
  EXPECT_EQ(codes["66"].toString(), QStringLiteral("16,00"));
}

TEST(VatReturnTest, AmountsWithAComma) {
  // No separator is put between the thousands, and a missing amount reads as zero.
  EXPECT_EQ(formatDecimalNumber(Decimal::parse(u"1234.5")), QStringLiteral("1234,50"));
  EXPECT_EQ(formatDecimalNumber(Decimal::parse(u"-3")), QStringLiteral("-3,00"));
  EXPECT_EQ(formatDecimalNumber(std::nullopt), QStringLiteral("0,00"));
}

TEST(VatReturnTest, ThePropertyListReadsBack) {
  const Value written = vatReturn({revenue("100", "19", {{"19", Decimal(19)}})});
  const std::optional<Value> read = readPropertyList(writePropertyList(written));
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["Ersteller"].toString(), QStringLiteral("Ledra"));
  // Has to come back as a Boolean, not as text or a number.
  EXPECT_EQ((*read)["UStVA"]["Berichtigung"], Value(false));
  EXPECT_EQ((*read)["UStVA"]["Kennziffern"], written["UStVA"]["Kennziffern"]);
  EXPECT_EQ((*read)["UStVA"]["Veranlagungsjahr"].toString(), QStringLiteral("2024"));
}

}  // namespace
}  // namespace qd::testing
