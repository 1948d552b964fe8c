/*
 * Checks how a clicked found value is written into a document by assignFoundValue, and how
 * rateFromGrossWithTax derives a tax rate. A test builds a saved receipt with booking(), passes
 * one found value with its kind, modes and listed rates, then reads the document back. In tax mode
 * an amount goes to the tax and may leave one tax line, otherwise it becomes the gross. The clicks
 * are expected to save by themselves, so a clean context afterwards is part of the result.
 */
#include "inspector_fixture.h"

#include "inspector/detail/click_to_assign.h"
#include "model/tax_details.h"
#include "platform/kit/amount_integer.h"

namespace qd::testing {
namespace {

Decimal dec(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

// The optional integer is dereferenced unchecked, so the text has to be a valid amount. The 2 is
// the number of decimal places the integer carries.
VXFoundNumber amount(const char* text) { return VXFoundNumber(*amountIntegerValue(dec(text)), 2); }

class ClickToAssignTest : public InspectorFixture {
 protected:
  // A null gross leaves the field unset, which differs from a gross of zero. Tax lines are written
  // first and qyTaxUpdateSum then derives the tax from them: 2.00 and 17.00 give a tax of 19.
  std::shared_ptr<DocumentSchema> booking(const char* gross, std::initializer_list<std::pair<const char*, const char*>> lines = {}) {
    auto document = makeDocument(QStringLiteral("Receipt"));
    if (gross) document->setValue(QStringLiteral("gross"), dec(gross));
    TaxAmountMap map;
    for (const auto& [rate, value] : lines) map.emplace(QString::fromLatin1(rate), dec(value));
    if (!map.empty()) {
      setQyTaxDetailsObject(*document, map);
      qyTaxUpdateSum(*document);
    }
    // Saved here so that a later hasChanges() reports what the click left behind, not this setup.
    moc().save();
    return document;
  }
};

TEST_F(ClickToAssignTest, TaxClicksTakeTheListedRateOrNoLine) {
  struct Case {
    const char* name;
    const char* gross;
    std::vector<double> rates;
    const char* clicked;
    ClickModes modes;
    TaxAmountMap lines;
    const char* tax;
  };
  // The rate is tax / (gross - tax): 19 / (119 - 19) is 19 %, kept as a line only if 19 is listed.
  // With Shift the tax becomes 19 + 7 = 26, and 26 / 93 is about 28 %, which is not listed.
  // Without a gross, or with a net of zero, there is no rate. In these cases the tax is set all
  // the same.
  const Case cases[] = {
      {"19 on 119, 19 listed", "119", {7, 19}, "19.00", {true, false}, {{"19", dec("19")}}, "19"},
      {"19 on 119, 19 not listed", "119", {7}, "19.00", {true, false}, {}, "19"},
      {"Shift 7 on a tax of 19", "119", {7, 19}, "7.00", {true, true}, {}, "26"},
      {"no gross", nullptr, {7, 19}, "19.00", {true, false}, {}, "19"},
      {"the tax is the whole gross", "19", {7, 19}, "19.00", {true, false}, {}, "19"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Starts with two lines, so each case also shows that the click drops the old split.
    const auto document = booking(testCase.gross, {{"7", "2.00"}, {"19", "17.00"}});
    const VXFoundNumber clicked = amount(testCase.clicked);
    EXPECT_TRUE(assignFoundValue(*document, FoundKind::Amount, clicked, testCase.modes, testCase.rates));
    EXPECT_EQ(qyTaxDetailsObject(*document), testCase.lines);
    EXPECT_EQ(document->decimal(QStringLiteral("tax")), dec(testCase.tax));
    EXPECT_FALSE(moc().hasChanges()) << "the click saves";
  }
}

TEST_F(ClickToAssignTest, AddModeCountsAnUnsetTaxAsZero) {
  const auto document = booking("107");
  ASSERT_FALSE(document->decimal(QStringLiteral("tax")).has_value());
  EXPECT_TRUE(assignFoundValue(*document, FoundKind::Amount, amount("7.00"), {true, true}, {7, 19}));
  EXPECT_EQ(qyTaxDetailsObject(*document), TaxAmountMap({{"7", dec("7")}}));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), dec("7"));
}

TEST_F(ClickToAssignTest, AmountsOutsideTaxModeSetTheGrossWithoutAdding) {
  const auto document = booking("50", {{"19", "7.98"}});
  // Add mode is on but tax mode is off: the gross becomes 119, not 50 + 119 = 169.
  EXPECT_TRUE(assignFoundValue(*document, FoundKind::Amount, amount("119.00"), {false, true}, {7, 19}));
  EXPECT_EQ(document->decimal(QStringLiteral("gross")), dec("119"));
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), dec("7.98"));
}

TEST_F(ClickToAssignTest, DatesIbansAndIdentifiersSetTheirField) {
  const auto document = booking("10");
  // The time of 14:30 is there to be dropped: the document gets the start of the day.
  VXFoundDate date(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
  EXPECT_TRUE(assignFoundValue(*document, FoundKind::Date, date, {}, {}));
  EXPECT_EQ(document->primitiveValue(QStringLiteral("date")), Value(QDate(2024, 3, 5).startOfDay()));
  VXFoundElement iban(QStringLiteral("DE89370400440532013000"));
  EXPECT_TRUE(assignFoundValue(*document, FoundKind::Iban, iban, {}, {}));
  EXPECT_EQ(document->primitiveValue(QStringLiteral("iban")), Value("DE89370400440532013000"));
  VXFoundElement identifier(QStringLiteral("RE-2024-17"));
  EXPECT_TRUE(assignFoundValue(*document, FoundKind::Identifier, identifier, {}, {}));
  EXPECT_EQ(document->title(), QStringLiteral("RE-2024-17"));
  EXPECT_FALSE(assignFoundValue(*document, FoundKind::Other, identifier, {}, {}));
  // The kind says amount, but the element is no VXFoundNumber, so the assignment is refused.
  EXPECT_FALSE(assignFoundValue(*document, FoundKind::Amount, identifier, {true, false}, {}));
}

TEST_F(ClickToAssignTest, RatesAreRoundedToOneDecimal) {
  EXPECT_EQ(rateFromGrossWithTax(dec("119"), dec("19")), dec("19"));
  EXPECT_EQ(rateFromGrossWithTax(dec("107"), dec("7")), dec("7"));
  EXPECT_EQ(rateFromGrossWithTax(dec("105.5"), dec("5.5")), dec("5.5"));
  // 7.7 / 92.3 is 8.34 %, rounded to 8.3. The cases after it have no gross, a net of zero and a
  // negative net, and none of them gives a rate.
  EXPECT_EQ(rateFromGrossWithTax(dec("100"), dec("7.7")), dec("8.3"));
  EXPECT_EQ(rateFromGrossWithTax(std::nullopt, dec("7")), std::nullopt);
  EXPECT_EQ(rateFromGrossWithTax(dec("7"), dec("7")), std::nullopt);
  EXPECT_EQ(rateFromGrossWithTax(dec("5"), dec("7")), std::nullopt);
}

}  // namespace
}  // namespace qd::testing
