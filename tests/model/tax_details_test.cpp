// Tax lines of documents: the stored JSON text, reading it back in every accepted form, the
// line list, the sum and the amount of one rate.

#include "model_fixture.h"

#include "model/tax_details.h"

namespace qd {
namespace {

// Each test writes tax lines to a fresh document and checks the bytes, the lines read back or the
// total. store() and stored() go to the attribute directly, past the functions under test, so
// broken text can be put in and exact output compared. The total in "tax" is a separate attribute:
// setting a line leaves it alone until qyTaxUpdateSum runs, whereas setTaxForRate updates both.
// Amounts are parsed from text, which keeps binary rounding out of the expected values.
Decimal dec(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

class TaxDetailsTest : public ModelTest {
 protected:
  // The base class goes first, since the document is made in the context it provides.
  void SetUp() override {
    ModelTest::SetUp();
    document_ = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  }
  QByteArray stored() const { return document_->primitiveValue("taxDetailsJson").toBytes(); }
  void store(const QByteArray& bytes) { document_->setValue("taxDetailsJson", bytes); }

  std::shared_ptr<DocumentSchema> document_;
};

TEST_F(TaxDetailsTest, NewDocumentHasNoLinesAndNoAttribute) {
  EXPECT_TRUE(qyTaxDetailsObject(*document_).empty());
  EXPECT_TRUE(qyTaxDetailsList(*document_).empty());
  // A rate without a line gives no value rather than zero.
  EXPECT_EQ(taxForRate(*document_, 19), std::nullopt);
  // Checked last, so it also shows that the three reads above did not create the attribute.
  EXPECT_TRUE(document_->primitiveValue("taxDetailsJson").isNone());
}

TEST_F(TaxDetailsTest, SettingARateAgainReplacesItsLine) {
  qySetTaxDetailWithPercent(*document_, 19, dec("3.42"));
  EXPECT_EQ(stored(), "{\"19\":3.42}");
  qySetTaxDetailWithPercent(*document_, 19, dec("4.00"));
  // Trailing zeros are dropped on writing, so 4.00 becomes 4.
  EXPECT_EQ(stored(), "{\"19\":4}");
  EXPECT_EQ(document_->decimal("tax"), std::nullopt) << "setting a line leaves the total alone";
}

// Keys are ordered as text, not as numbers: "19" comes before "5.5" and that before "7". Together
// with the dropped zeros this makes the bytes independent of the order and spelling of the input.
TEST_F(TaxDetailsTest, EqualLinesGiveEqualBytesWhateverTheOrderOfWriting) {
  qySetTaxDetailWithPercent(*document_, 7, dec("0.70"));
  qySetTaxDetailWithPercent(*document_, 19, dec("19.00"));
  qySetTaxDetailWithPercent(*document_, 5.5, dec("1.10"));
  auto other = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  setQyTaxDetailsObject(*other, {{"5.5", dec("1.1")}, {"19", dec("19")}, {"7", dec("0.7")}});
  EXPECT_EQ(stored(), "{\"19\":19,\"5.5\":1.1,\"7\":0.7}");
  EXPECT_EQ(other->primitiveValue("taxDetailsJson").toBytes(), stored());
}

TEST_F(TaxDetailsTest, LinesOfNineteenAndSevenPercentSumToTheTax) {
  qySetTaxDetailWithPercent(*document_, 19, dec("15.97"));
  qySetTaxDetailWithPercent(*document_, 7, dec("2.38"));
  qyTaxUpdateSum(*document_);
  EXPECT_EQ(document_->decimal("tax"), dec("18.35"));
  // Collected by rate, so the check does not depend on the order of the list.
  std::map<double, Decimal> lines;
  for (const TaxDetail& detail : qyTaxDetailsList(*document_))
    lines.emplace(detail.percent(), detail.amount());
  EXPECT_EQ(lines, (std::map<double, Decimal>{{7, dec("2.38")}, {19, dec("15.97")}}));
}

TEST_F(TaxDetailsTest, FractionRateGetsItsShortKey) {
  qySetTaxDetailWithPercent(*document_, 5.5, dec("0.55"));
  EXPECT_EQ(stored(), "{\"5.5\":0.55}");
  ASSERT_EQ(qyTaxDetailsList(*document_).size(), 1u);
  // 5.5 has an exact binary form, so comparing the doubles directly is reliable.
  EXPECT_EQ(qyTaxDetailsList(*document_).front().percent(), 5.5);
  EXPECT_EQ(taxForRate(*document_, 5.5), dec("0.55"));
}

TEST_F(TaxDetailsTest, RemovingLinesLeavesTheEmptyObject) {
  qySetTaxDetailWithPercent(*document_, 19, dec("3.42"));
  // No amount means removal. The attribute then holds an empty object and does not go back to
  // unset.
  qySetTaxDetailWithPercent(*document_, 19, std::nullopt);
  EXPECT_EQ(stored(), "{}");
  qyTaxUpdateSum(*document_);
  // The sum over no lines is a stored zero, not a missing value.
  EXPECT_EQ(document_->decimal("tax"), dec("0"));

  // Removing a rate without a line still writes: a broken text is replaced.
  store("[1,2]");
  qySetTaxDetailWithPercent(*document_, 7, std::nullopt);
  EXPECT_EQ(stored(), "{}");
}

TEST_F(TaxDetailsTest, SetTaxForRateLeavesOnlyThatRate) {
  qySetTaxDetailWithPercent(*document_, 19, dec("19.00"));
  qySetTaxDetailWithPercent(*document_, 7, dec("7.00"));
  // The line for 19 percent goes away, the new line keeps its four decimals, and the total is
  // rounded to cents: 4.5678 becomes 4.57.
  setTaxForRate(*document_, dec("4.5678"), 7);
  EXPECT_EQ(stored(), "{\"7\":4.5678}");
  EXPECT_EQ(document_->decimal("tax"), dec("4.57"));

  setTaxForRate(*document_, std::nullopt, 7);
  EXPECT_EQ(stored(), "{}");
  EXPECT_EQ(document_->decimal("tax"), dec("0"));
}

TEST_F(TaxDetailsTest, AmountsAreStoredExactlyAndListedInCents) {
  qySetTaxDetailWithPercent(*document_, 19, dec("1.005"));
  // These 29 digits are more than a double can hold, so a detour through one would change the
  // stored text.
  qySetTaxDetailWithPercent(*document_, 7, dec("12345678901234567890.123456789"));
  EXPECT_EQ(stored(), "{\"19\":1.005,\"7\":12345678901234567890.123456789}");
  EXPECT_EQ(taxForRate(*document_, 19), dec("1.005"));
  qyTaxUpdateSum(*document_);
  // The exact sum ends in 891.128456789, which rounds to 891.13. Rounding the lines first, to 1.01
  // and 890.12, gives the same.
  EXPECT_EQ(document_->decimal("tax"), dec("12345678901234567891.13"));
}

TEST_F(TaxDetailsTest, SignedAmountIsNegativeForDebitsOnly) {
  qySetTaxDetailWithPercent(*document_, 19, dec("3.42"));
  for (bool credit : {false, true}) {
    document_->setValue("credit", credit);
    // The sign is applied on request and comes from the credit flag: without credit 3.42 reads as
    // -3.42. The stored amount stays positive.
    EXPECT_EQ(taxForRate(*document_, 19, true), credit ? dec("3.42") : dec("-3.42"));
    EXPECT_EQ(taxForRate(*document_, 19, false), dec("3.42"));
  }
}

TEST_F(TaxDetailsTest, WronglyShapedTextReadsAsNoLinesWithAWarning) {
  // An array instead of an object, three amounts that are no numbers, a cut-off object, no bytes
  // at all, and bytes that are not UTF-8.
  for (const char* text : {"[\"19\",3.42]", "{\"19\":\"3.42\"}", "{\"19\":null}", "{\"19\":true}",
                           "{\"19\":3.4", "", "\xff\xfe"}) {
    store(QByteArray(text));
    // A new recorder for each text, so the expected count of one belongs to the single read below
    // it.
    LogRecorder log;
    EXPECT_TRUE(qyTaxDetailsObject(*document_).empty()) << text;
    EXPECT_EQ(log.count(kLogWarning, "Error decoding tax details: "), 1) << text;
    EXPECT_EQ(stored(), QByteArray(text)) << "reading leaves the stored text";
  }
}

TEST_F(TaxDetailsTest, AcceptsEveryJSONNumberForm) {
  // Exponents work in either case: 1.5e1 is 15 and 1E-2 is 0.01.
  store("{\"19\":3,\"7\":-0.5,\"16\":1.5e1,\"5\":1E-2}");
  EXPECT_EQ(qyTaxDetailsObject(*document_),
            (TaxAmountMap{{"19", dec("3")}, {"7", dec("-0.5")}, {"16", dec("15")}, {"5", dec("0.01")}}));
}

// A comma, a leading space, an infinity or an empty key makes the rate zero, while "+2.5" and
// "1e1" read as 2.5 and 10. The amounts still count: all eight lines add up to 6.88.
TEST_F(TaxDetailsTest, KeysThatAreNoNumbersCountWithRateZero) {
  store(
      "{\"abc\":1.00,\"7,5\":2.00,\" "
      "7\":0.50,\"19\":3.00,\"+2.5\":0.25,\"1e1\":0.10,\"-inf\":0.01,\"\":0.02}");
  std::map<QString, double> percents;
  qyTaxUpdateSum(*document_);
  // Keyed by amount, because five of the lines share the rate zero and would overwrite each other.
  for (const TaxDetail& detail : qyTaxDetailsList(*document_))
    percents[detail.amount().toString()] = detail.percent();
  EXPECT_EQ(
      percents,
      (std::map<QString, double>{
          {"1", 0}, {"2", 0}, {"0.5", 0}, {"3", 19}, {"0.25", 2.5}, {"0.1", 10}, {"0.01", 0}, {"0.02", 0}}));
  EXPECT_EQ(document_->decimal("tax"), dec("6.88"));
  qySetTaxDetailWithPercent(*document_, 19, dec("4"));
  EXPECT_EQ(qyTaxDetailsObject(*document_).at("abc"), dec("1")) << "unknown keys are written back";
}

// JSON has no form for NaN, so encoding fails as a whole; the earlier text stays in place and a
// warning is logged.
TEST_F(TaxDetailsTest, NaNAmountIsNotWritten) {
  qySetTaxDetailWithPercent(*document_, 19, dec("3.42"));
  LogRecorder log;
  qySetTaxDetailWithPercent(*document_, 7, Decimal::nan());
  EXPECT_EQ(log.count(kLogWarning, "Error encoding tax details: "), 1);
  EXPECT_EQ(stored(), "{\"19\":3.42}");
}

TEST_F(TaxDetailsTest, LinesSurviveASaveAndReopen) {
  qySetTaxDetailWithPercent(*document_, 19, dec("3.40"));
  const QString uid = document_->uid();
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // The record is let go before its store is reopened; the uid was copied above for the
  // comparison.
  document_.reset();
  reopen();
  auto documents = all<DocumentSchema>(moc());
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents.front()->uid(), uid);
  EXPECT_EQ(qyTaxDetailsObject(*documents.front()), (TaxAmountMap{{"19", dec("3.4")}}));
}

}  // namespace
}  // namespace qd
