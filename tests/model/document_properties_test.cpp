// The computed values of documents as views, templates and predicates reach them: by name
// through the property table, with the stored keys whose changes reach their observers.

#include "model_fixture.h"

#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "model/tax_details.h"

namespace qd {
namespace {

Decimal dec(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

class DocumentPropertiesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    document_ = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    // With 19 of tax in 119 the net is 100.
    document_->setValue("gross", dec("119.00"));
    document_->setValue("tax", dec("19.00"));
  }
  std::shared_ptr<DocumentSchema> document_;
};

TEST_F(DocumentPropertiesTest, DisplayValuesAreReachedByNameWithTheKeysTheyFollow) {
  // Taken from gross, as no separate amount is set. Decimals compare by value, so 119.00 equals
  // 119.
  EXPECT_EQ(document_->value("amountNormalized"), Value(dec("119")));
  // Without a reference the number is an integer 0, whereas the flag image without a star is
  // missing altogether.
  EXPECT_EQ(document_->value("referenceNumber"), Value(int64_t{0}));
  EXPECT_TRUE(document_->value("flagImage").isMissing());
  document_->setValue("star", true);
  EXPECT_EQ(document_->value("flagImage"), Value("ListStar"));
  // Writing the computed key stores the calendar day in date: 09:30 becomes 00:00 local time.
  EXPECT_TRUE(document_->setValue("dayDate", QDateTime(QDate(2024, 5, 17), QTime(9, 30))));
  EXPECT_EQ(document_->date("date"), QDateTime(QDate(2024, 5, 17), QTime(0, 0)));
  // A text is refused through the return value, so callers that pass on user input have to look at
  // it.
  EXPECT_FALSE(document_->setValue("dayDate", QString("yesterday")));

  // Only the direct inputs are listed, and amountNormalized is itself computed. Stored keys behind
  // it are found by following the chain, as the next checks do.
  EXPECT_EQ(document_->keyPathsForValuesAffecting("signedAmountNormalized"),
            QStringList({"amountNormalized", "doctype", "credit"}));
  // A change of the stored amount reaches the text through the converted amount.
  const RecordChange change{document_, {{"amount", Value()}}};
  EXPECT_TRUE(changeAffectsKey(change, "amountString"));
  EXPECT_TRUE(changeAffectsKey(change, "signedAmountNormalized"));
  // The text of the gross reads the stored gross and not the amount, so this change must stop
  // short of it.
  EXPECT_FALSE(changeAffectsKey(change, "grossString"));
}

// Each stored input changed on its own must reach exactly the display values that read it.
TEST_F(DocumentPropertiesTest, EveryDisplayValueFollowsEachInputItReads) {
  // Only names in this list are checked. A new display value has to be added here and to the
  // readers of each input it uses, otherwise its missing dependencies go unnoticed.
  const QStringList values{"amountNormalized", "exchangeRateNormalized", "netNormalized", "taxNormalized",
                           "signedNetNormalized", "signedTaxNormalized", "signedAmountNormalized",
                           "grossString", "netString", "taxString", "amountString", "grossWithCurrencyString",
                           "netWithCurrencyString", "amountWithCurrencyString", "grossWithAllCurrenciesString",
                           "significantDate", "dateString", "hasBankPaymentData", "creditImage"};
  // These depend on gross, the rate, the currency and the document type alike, so those four cases
  // share the list.
  const QStringList amounts{"amountNormalized", "netNormalized", "taxNormalized", "signedNetNormalized",
                            "signedTaxNormalized", "signedAmountNormalized", "amountString",
                            "amountWithCurrencyString", "grossWithAllCurrenciesString"};
  // Texts of the stored values: the document type changes all of them, the exchange rate none.
  const QStringList texts{"grossString", "netString", "taxString", "grossWithCurrencyString",
                          "netWithCurrencyString"};
  // Each row pairs a stored key with its complete set of readers. Tax, for example, moves the net
  // values but not the amount, while amount moves the converted tax but not the net.
  const std::pair<const char*, QStringList> cases[] = {
      {"gross", amounts + QStringList{"grossString", "netString", "grossWithCurrencyString", "netWithCurrencyString",
                                      "hasBankPaymentData"}},
      {"tax", QStringList{"netNormalized", "taxNormalized", "signedNetNormalized", "signedTaxNormalized", "taxString",
                          "netString", "netWithCurrencyString"}},
      {"amount", QStringList{"amountNormalized", "taxNormalized", "signedTaxNormalized", "signedAmountNormalized",
                             "amountString", "amountWithCurrencyString", "grossWithAllCurrenciesString"}},
      {"exchangeRate", amounts + QStringList{"exchangeRateNormalized"}},
      {"currencyCode", amounts + QStringList{"exchangeRateNormalized", "grossWithCurrencyString",
                                             "netWithCurrencyString"}},
      {"doctype", amounts + texts + QStringList{"exchangeRateNormalized", "creditImage"}},
      {"credit", QStringList{"signedNetNormalized", "signedTaxNormalized", "signedAmountNormalized",
                             "hasBankPaymentData", "creditImage"}},
      {"date", QStringList{"significantDate", "dateString"}},
      {"paymentDate", QStringList{"significantDate"}},
  };
  for (const auto& [input, readers] : cases) {
    // The change is built by hand and names a single key; the document itself is not modified, so
    // no row influences the next.
    const RecordChange change{document_, {{QString::fromLatin1(input), Value()}}};
    // The comparison works both ways over 9 inputs and 19 values, 171 pairs: a missing dependency
    // fails, and so does a needless one that would only cause extra updates.
    for (const QString& value : values)
      EXPECT_EQ(changeAffectsKey(change, value), readers.contains(value)) << input << " -> " << value.toStdString();
  }
}

TEST_F(DocumentPropertiesTest, TaxLinesReachViewsByNameAndFollowTheAttribute) {
  qySetTaxDetailWithPercent(*document_, 19, dec("3.425"));
  // The object keeps the exact amount under the rate as text. The list below gives the rate as a
  // number and rounds to cents, where the half goes up: 3.425 becomes 3.43, not the 3.42 of
  // rounding to even.
  EXPECT_EQ(document_->value("qyTaxDetailsObject"), Value(ValueObject{{"19", dec("3.425")}}));
  EXPECT_EQ(document_->value("qyTaxDetailsList"),
            Value(ValueArray{Value{{"percent", 19.0}, {"amount", dec("3.43")}}}));
  // Both forms name the stored attribute directly and nothing else.
  for (const char* key : {"qyTaxDetailsObject", "qyTaxDetailsList"})
    EXPECT_EQ(document_->keyPathsForValuesAffecting(key), QStringList{"taxDetailsJson"});
}

TEST_F(DocumentPropertiesTest, TagValuesFollowTheAttributeAndTheDeletedFlag) {
  auto travel = insertRecord<TagSchema>(std::nullopt, QString("Travel"), moc());
  // Stores the uid alone; the title in the values below comes from the tag record.
  qySetTag(*document_, travel->uid(), true);
  EXPECT_EQ(document_->value("qyTagsUIDList"), Value(ValueArray{travel->uid()}));
  EXPECT_EQ(document_->value("qyTags"),
            Value(ValueArray{Value{{"uid", travel->uid()}, {"title", "Travel"}}}));
  EXPECT_EQ(document_->value("qyTagsAsCommaSeparatedString"), Value("Travel"));
  // The change names deleted_ and leaves out tagsJson, so a pass shows that the values follow this
  // key on its own.
  for (const char* key : {"qyTags", "qyTagsUIDList", "qyTagsAsCommaSeparatedString"})
    EXPECT_TRUE(changeAffectsKey(RecordChange{document_, {{"deleted_", false}}}, key)) << key;

  // The sidebar's filters run in memory over the uid list.
  auto other = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  const Predicate tagged = Predicate::format("%@ IN qyTagsUIDList", {travel->uid()});
  const Predicate untagged = Predicate::format("qyTagsUIDList.@count == 0");
  EXPECT_TRUE(tagged.evaluate(*document_));
  EXPECT_FALSE(tagged.evaluate(*other));
  EXPECT_TRUE(untagged.evaluate(*other));
}

}  // namespace
}  // namespace qd
