// The two older pasteboard item records of documents, compared as the JSON text the
// pasteboard carries, and the filter that keeps bookings.

#include "model_fixture.h"

#include "foundation/json.h"
#include "model/currency.h"
#include "model/document_tags.h"
#include "model/pasteboard_records.h"
#include "model/record_lookup.h"
#include "model/tax_details.h"

namespace qd {
namespace {

// Amounts go in as decimal text because a value such as 0.95 has no exact double.
Decimal dec(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

// Each test starts with EUR as the default currency and one new document of fixed uid, so whole
// JSON texts can be compared with literals. The tests that need a filled document call fill()
// themselves.
class PasteboardRecordsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    setDefaultCurrencyCode("EUR");
    document_ = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    // Replaces the uid given at creation, which no literal could match.
    document_->setValue("uid", QString("DOC00000000000000000000001"));
  }
  // A document with every value the records show, in a foreign currency.
  void fill() {
    auto contact =
        insertRecord<ContactSchema>(QString("CON00000000000000000000001"), QString("Bäckerei Öz"), moc());
    auto category =
        insertRecord<CategorySchema>(QString("CAT00000000000000000000001"), QString("Food"), moc());
    auto tag = insertRecord<TagSchema>(QString("TAG00000000000000000000001"), QString("Team"), moc());
    // The document stores just the uid. The title "Bäckerei Öz" in the expected texts has to be
    // looked up through it, so the contact must exist in the same context.
    document_->setValue("contact", contact->uid());
    document_->setValue("category", category->uid());
    qySetTag(*document_, tag->uid(), true);
    document_->setValue("currencyCode", QString("CHF"));
    document_->setValue("gross", dec("119.50"));
    document_->setValue("tax", dec("19.50"));
    // The amounts fit together: 119.50 x 0.95 = 113.525, stored below as 113.53. The second format
    // also shows net 100 x 0.95 = 95 and tax 19.50 x 0.95 = 18.525 as 18.53, and 95 + 18.53 gives
    // 113.53 again.
    document_->setValue("exchangeRate", dec("0.95"));
    document_->setValue("amount", dec("113.53"));
    // 19.50 is not 8.1 percent of the net 100. The expected text still carries 19.5 under "8.1",
    // so the record passes the stored detail on and does not recompute it.
    qySetTaxDetailWithPercent(*document_, 8.1, dec("19.50"));
    // The time is given in UTC and comes out as the same 09:30 with the offset +0000.
    document_->setValue("date", QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC));
    document_->setValue("paymentDate", QDateTime(QDate(2024, 3, 20), QTime(0, 0), Qt::UTC));
    // Quote, line break and slash test the escaping: the first two are escaped in the JSON text,
    // the slash stays as it is.
    document_->setValue("notes", QString("Lunch \"team\"\n/ 5 people"));
    document_->setValue("name", QString("R-0815"));
  }

  std::shared_ptr<DocumentSchema> document_;
};

TEST_F(PasteboardRecordsTest, FirstFormatOfAFullDocument) {
  fill();
  EXPECT_EQ(
      stableJSONString(pasteboardRecordV1(*document_)),
      QStringLiteral(R"({"amounts":{"currency":"EUR","gross":"113.53"},"category":"Food",)"
                     R"("categoryUUID":"CAT00000000000000000000001","date":"2024-03-05 09:30:00 +0000",)"
                     R"("documentAmounts":{"currency":"CHF","gross":"119.5","tax":"19.5"},)"
                     R"("note":"Lunch \"team\"\n/ 5 people","provider":"Bäckerei Öz",)"
                     R"("providerUUID":"CON00000000000000000000001","url":"",)"
                     R"("uuid":"DOC00000000000000000000001"})"));
}

// The second format nests title and uid per reference and adds net amounts, payment, reference and
// tags. Amounts are texts here too, except in taxDetails, where 19.5 is a JSON number.
TEST_F(PasteboardRecordsTest, SecondFormatOfAFullDocument) {
  fill();
  EXPECT_EQ(
      stableJSONString(pasteboardRecordV2(*document_)),
      QStringLiteral(R"({"amounts":{"currency":"EUR","exchangeRate":"0.95","gross":"113.53","net":"95",)"
                     R"("original":{"currency":"CHF","gross":"119.5","net":"100","tax":"19.5",)"
                     R"("taxDetails":{"8.1":19.5}},"tax":"18.53"},)"
                     R"("category":{"title":"Food","uuid":"CAT00000000000000000000001"},)"
                     R"("date":"2024-03-05 09:30:00 +0000","note":"Lunch \"team\"\n/ 5 people",)"
                     R"("payment":{"date":"2024-03-20 00:00:00 +0000","paid":true},)"
                     R"("provider":{"title":"Bäckerei Öz","uuid":"CON00000000000000000000001"},)"
                     R"("reference":"R-0815","tags":["TAG00000000000000000000001"],"url":"",)"
                     R"("uuid":"DOC00000000000000000000001"})"));
}

TEST_F(PasteboardRecordsTest, EmptyDocumentGivesEmptyTextsAndNullWithoutUid) {
  // A new document already has a currency code, which must be cleared before the empty text can
  // show.
  for (const char* key : {"gross", "tax", "currencyCode"}) document_->setValue(key, Value());
  document_->setValue("uid", Value());
  EXPECT_EQ(
      stableJSONString(pasteboardRecordV1(*document_)),
      QStringLiteral(R"({"amounts":{"currency":"EUR","gross":""},"category":"","categoryUUID":"","date":"",)"
                     R"("documentAmounts":{"currency":"","gross":"","tax":""},"note":"","provider":"",)"
                     R"("providerUUID":"","url":"","uuid":null})"));
  // Empty containers keep their kind: taxDetails is {} and tags is [], while paid is false because
  // there is no payment date. A missing uid is null, not an empty text.
  EXPECT_EQ(
      stableJSONString(pasteboardRecordV2(*document_)),
      QStringLiteral(R"({"amounts":{"currency":"EUR","exchangeRate":"","gross":"","net":"",)"
                     R"("original":{"currency":"","gross":"","net":"","tax":"","taxDetails":{}},"tax":""},)"
                     R"("category":{"title":"","uuid":""},"date":"","note":"",)"
                     R"("payment":{"date":"","paid":false},"provider":{"title":"","uuid":""},)"
                     R"("reference":"","tags":[],"url":"","uuid":null})"));
}

TEST_F(PasteboardRecordsTest, PlainDocumentHasNoAmountsInTheLibraryCurrency) {
  fill();
  // The flag is set after fill(), so the stored amount 113.53 is still there and the records must
  // leave it out by themselves.
  document_->setQyIsDocument(true);
  const Value v1 = pasteboardRecordV1(*document_);
  const Value v2 = pasteboardRecordV2(*document_);
  EXPECT_EQ(stableJSONString(v1["amounts"]), R"({"currency":"EUR","gross":""})");
  EXPECT_EQ(stableJSONString(v1["documentAmounts"]), R"({"currency":"CHF","gross":"119.5","tax":"19.5"})");
  // Each of the three values is the empty JSON text, two quotes, so the joined string is six
  // quotes.
  EXPECT_EQ(stableJSONString(v2["amounts"]["net"]) + stableJSONString(v2["amounts"]["tax"]) +
                stableJSONString(v2["amounts"]["gross"]),
            R"("""""")");
  // The document's own currency is unaffected: 119.50 - 19.50 = 100.
  EXPECT_EQ(stableJSONString(v2["amounts"]["original"]["net"]), R"("100")");
}

TEST_F(PasteboardRecordsTest, FilterKeepsOnlyBookingsInTheirOrder) {
  auto first = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  auto plain = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  plain->setQyIsDocument(true);
  auto tag = insertRecord<TagSchema>(std::nullopt, QString("Team"), moc());
  // The list mixes what must be dropped, a plain document, a tag and a null pointer, with two
  // bookings. The null must be skipped without being read.
  const std::vector<RecordPtr> records = {first, plain, tag, nullptr, document_};
  EXPECT_EQ(qyFilterLedra(records), (std::vector<std::shared_ptr<DocumentSchema>>{first, document_}));
  EXPECT_TRUE(qyFilterLedra({}).empty());
}

}  // namespace
}  // namespace qd
