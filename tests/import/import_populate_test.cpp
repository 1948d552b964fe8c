/*
 * Checks how importPopulateDocWithInfo copies recognised values into a document record, and what
 * it leaves alone when a value is absent. The fixture gives each test a fresh store in a temporary
 * folder and one new record in it. The tests fill a RecognisedValues, run the import step on the
 * record and read the result back through the record's own accessors.
 */
#include "import/module/import_populate.h"

#include "model/document_display_values.h"
#include "model/tax_details.h"
#include "platform/store/context_operations.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

// Members are destroyed in reverse order of declaration, so the object context goes before the
// temporary folder that holds its database file. Keep dir_ first.
class ImportPopulateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    moc_ = createManagedObjectContext(dir_.filePath(QStringLiteral("Library.sqlite")));
    doc_ = DocumentSchema::qyMakeDocumentSchemaWithMOC(*moc_);
  }
  // The record is released here, while its context still exists.
  void TearDown() override { doc_.reset(); }
  QTemporaryDir dir_;
  std::unique_ptr<ObjectContext> moc_;
  std::shared_ptr<DocumentSchema> doc_;
};

TEST_F(ImportPopulateTest, RecognisedValuesAreWrittenIntoTheRecord) {
  RecognisedValues values;
  values.content = QStringLiteral("Harbour Office Supplies");
  values.senderFingerprint = QStringLiteral("harbour offi");
  values.date = QDateTime(QDate(2024, 3, 15), QTime(13, 5));
  values.gross = Decimal::parse(u"119.00");
  values.tax = Decimal::parse(u"19.00");
  values.taxLines = {{Decimal::parse(u"19"), Decimal::parse(u"19.00")}};
  values.iban = QStringLiteral("DE89370400440532013000");
  values.currencyCode = QStringLiteral("eur");
  values.credit = true;
  importPopulateDocWithInfo(values, *doc_);
  EXPECT_EQ(doc_->text(QStringLiteral("content")), values.content);
  EXPECT_EQ(doc_->text(QStringLiteral("metaData")), values.senderFingerprint);
  // The time of day is dropped: 13:05 on 15 March is read back as midnight of that day.
  EXPECT_EQ(dayDate(*doc_), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
  EXPECT_EQ(doc_->qyGross(), values.gross);
  EXPECT_EQ(doc_->decimal(QStringLiteral("tax")), values.tax);
  ASSERT_EQ(qyTaxDetailsList(*doc_).size(), 1u);
  EXPECT_EQ(qyTaxDetailsList(*doc_).front().percent(), 19.0);
  EXPECT_EQ(doc_->text(QStringLiteral("iban")), values.iban);
  // The code was given in lower case and is read back in capitals.
  EXPECT_EQ(doc_->qyCurrencyCode(), QStringLiteral("EUR"));
  EXPECT_TRUE(doc_->qyIsCredit());
}

TEST_F(ImportPopulateTest, AbsentValuesKeepTheRecordsAndTheOcrMarkStays) {
  doc_->setValue(QStringLiteral("content"), QStringLiteral("recognised by the import"));
  doc_->setValue(QStringLiteral("gross"), Decimal::parse(u"5"));
  doc_->setValue(QStringLiteral("ocr"), true);
  doc_->setValue(QStringLiteral("credit"), true);
  // A default RecognisedValues carries nothing, so the fields set above must survive, and the
  // currency falls back to the schema's default.
  importPopulateDocWithInfo(RecognisedValues{}, *doc_);
  EXPECT_EQ(doc_->text(QStringLiteral("content")), QStringLiteral("recognised by the import"));
  EXPECT_EQ(doc_->qyGross(), Decimal::parse(u"5"));
  EXPECT_TRUE(doc_->flag(QStringLiteral("ocr")));
  EXPECT_TRUE(doc_->qyIsCredit());
  EXPECT_EQ(doc_->qyCurrencyCode(), DocumentSchema::defaultCurrencyCode());
}

}  // namespace
}  // namespace qd
