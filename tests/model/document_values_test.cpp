// Kind, booking values, signed amounts, currency and the exchange-rate request of documents.

#include "model_fixture.h"

#include "model/currency.h"
#include "model/record_lookup.h"

#include <mutex>

namespace qd {
namespace {

// Stands in for the exchange-rate module, which fetches rates over the network: it keeps the
// uid of every document that asked.
class RecordingExchangeRateService : public ExchangeRateService {
 public:
  // Appends one entry per call, repeats included, so the length of the list is the number of
  // requests: a document that asked twice would be listed twice.
  void updateExchangeRateForDocument(DocumentSchema& document) override {
    std::lock_guard lock(mutex_);
    requests_ << document.uid();
  }
  // Returns a copy taken under the lock, so the caller can compare it while further requests are
  // being added.
  QStringList requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Mutable because the const requests() has to lock it too.
  mutable std::mutex mutex_;
  QStringList requests_;
};

class DocumentValuesTest : public ModelTest {
 protected:
  // Inserts an unsaved document with a gross, a tax and a fixed payment date, written by key so
  // that no qy setter takes part. The amounts come as text, which keeps them exact decimals; with
  // the defaults the net is 119 - 19 = 100.
  std::shared_ptr<DocumentSchema> receipt(const char* gross = "119.00", const char* tax = "19.00") {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    document->setValue("gross", Decimal::parse(QString(gross)));
    document->setValue("tax", Decimal::parse(QString(tax)));
    document->setValue("paymentDate", QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
    return document;
  }
};

TEST_F(DocumentValuesTest, NewDocumentIsAReceiptInTheDefaultCurrency) {
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  EXPECT_FALSE(document->qyIsDocument());
  EXPECT_TRUE(document->qyReadIsReceipt());
  EXPECT_EQ(document->qyReadIsCredit(), false);
  EXPECT_EQ(document->qyReadCurrencyCode(), "USD");
  // The same answer through the key, where false and a missing value are different: the next test
  // expects missing for a plain document.
  EXPECT_EQ(document->value("qyReadIsCredit"), Value(false));
}

// The flag decides what the qy accessors show, while the stored values stay in place. Switching it
// on and off again therefore has to give back every amount and the date without writing them anew.
TEST_F(DocumentValuesTest, PlainDocumentHidesItsBookingValuesAndKeepsThem) {
  auto document = receipt();
  document->setQyIsDocument(true);
  // Becoming a plain document also sets the document type, to the uid under which
  // defaultDocumentType() makes its record.
  EXPECT_EQ(document->text("doctype"), "d0c5d0c5d0c5d0c5d0c5d0c5d0c5d0c5");
  for (const char* key : {"qyGross", "qyReadNet", "qyReadTax", "qyPaymentDate", "qyReadCurrencyCode",
                          "qyReadIsCredit", "currencyString"})
    EXPECT_TRUE(document->value(key).isMissing()) << key;
  // The plain key reads past the flag. 119.00 was stored and 119 is expected, so trailing zeros do
  // not matter when decimals are compared.
  EXPECT_EQ(document->decimal("gross"), Decimal::parse(u"119"));

  // Clears the flag by key instead of by setter, so this path has to bring the values back as
  // well.
  document->setValue("qyIsDocument", false);
  EXPECT_EQ(document->qyGross(), Decimal::parse(u"119.00"));
  EXPECT_EQ(document->qyReadNet(), Decimal::parse(u"100"));
  EXPECT_EQ(document->qyReadTax(), Decimal::parse(u"19"));
  EXPECT_EQ(document->qyPaymentDate(), QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(document->currencyString(), "USD");
}

// While the document is plain, the setters of gross and payment date do nothing. Otherwise hidden
// values would change unseen and show up wrong once it is a receipt again.
TEST_F(DocumentValuesTest, WritesToAPlainDocumentLeaveItsBookingValues) {
  auto document = receipt();
  document->setQyIsDocument(true);
  document->setQyGross(Decimal(50));
  document->setQyPaymentDate(std::nullopt);
  EXPECT_EQ(document->decimal("gross"), Decimal::parse(u"119"));
  EXPECT_TRUE(document->date("paymentDate"));

  // Setting a direction is different from the two setters above: it turns the document back into a
  // receipt and stores the direction.
  document->setQyIsCredit(false);
  EXPECT_TRUE(document->qyReadIsReceipt());
  EXPECT_EQ(document->primitiveValue("credit"), Value(false));
}

// The net is gross minus tax, 119 - 19 = 100. A gross of zero with a tax of 5 gives no net at all
// instead of -5, and a document whose tax was never set has its full gross as net.
TEST_F(DocumentValuesTest, NetFollowsGrossAndTax) {
  struct Case {
    const char* gross;
    const char* tax;
    std::optional<Decimal> net;
  } const cases[] = {
      {"119.00", "19.00", Decimal(100)},
      {"100.00", "0", Decimal(100)},
      {"0", "5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(receipt(c.gross, c.tax)->net(), c.net) << c.gross << " " << c.tax;
  auto untaxed = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  untaxed->setValue("gross", Decimal(42));
  EXPECT_EQ(untaxed->net(), Decimal(42));
}

// The sign comes from the credit flag alone and the stored amounts stay positive: with credit
// false, gross 119 reads as -119, net 100 as -100 and tax 19 as -19.
TEST_F(DocumentValuesTest, DebitsCountNegative) {
  auto document = receipt();
  document->setValue("credit", false);
  EXPECT_EQ(document->signedGross(), Decimal(-119));
  EXPECT_EQ(document->signedNet(), Decimal(-100));
  EXPECT_EQ(document->signedTax(), Decimal(-19));
  // Stays empty although gross, net and tax are there, so it is not derived from any of them.
  EXPECT_FALSE(document->signedAmount());
  document->setValue("credit", true);
  EXPECT_EQ(document->signedGross(), Decimal(119));
  document->setValue("credit", Value());
  EXPECT_EQ(document->value("signedGross"), Value(Decimal(119))) << "an unset direction counts as given";
}

// A code that needs nothing but upper case is stored without a warning, even an unknown one such
// as xyz. An input replaced through an alias, such as the euro sign or dm, logs one warning, and
// no input at all gives the default currency.
TEST_F(DocumentValuesTest, CurrencyCodesAreNormalised) {
  setDefaultCurrencyCode("USD");
  struct Case {
    std::optional<QString> input;
    const char* stored;
    int warnings;
  } const cases[] = {
      {QString("€"), "EUR", 1},   {QString("eur"), "EUR", 0}, {QString("Euro"), "EUR", 1},
      {QString("EUROS"), "EUR", 1}, {QString("xyz"), "XYZ", 0}, {QString("us$"), "USD", 1},
      {QString("SFr"), "CHF", 1}, {QString("dm"), "DEM", 1},  {std::nullopt, "USD", 0},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so that warnings of earlier inputs are not counted again.
    LogRecorder log;
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    document->setQyCurrencyCode(c.input);
    EXPECT_EQ(document->text("currencyCode"), c.stored) << c.input.value_or("none").toStdString();
    EXPECT_EQ(log.count(kLogWarning, "Using fallback for currency code. Sample: USD"), c.warnings)
        << c.input.value_or("none").toStdString();
  }
  // Pins the size of the alias table: a new alias needs this number raised, and should get a case
  // above.
  EXPECT_EQ(currencyCodeAliases().size(), 12);
}

// The check compares the stored code as it stands. Writing by key skips the normalising done by
// setQyCurrencyCode, so eur in lower case does not count as the default EUR. An empty code and a
// missing one both show as three question marks.
TEST_F(DocumentValuesTest, CurrencyStringAndDefaultCurrency) {
  setDefaultCurrencyCode("EUR");
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  EXPECT_TRUE(document->isDefaultCurrency());
  document->setValue("currencyCode", QString(""));
  EXPECT_EQ(document->currencyString(), "???");
  document->setValue("currencyCode", QString("eur"));
  EXPECT_FALSE(document->isDefaultCurrency());
  document->setValue("currencyCode", Value());
  EXPECT_FALSE(document->value("isDefaultCurrency").toBool());
  EXPECT_EQ(document->currencyString(), "???");
}

class ExchangeRateRequestTest : public DocumentValuesTest {
 protected:
  void SetUp() override {
    DocumentValuesTest::SetUp();
    library_->setExchangeModule(service_);
    // Makes USD and CHF foreign currencies here, and EUR the one that needs no rate.
    setDefaultCurrencyCode("EUR");
  }
  // A stored document in the default currency.
  std::shared_ptr<DocumentSchema> savedDocument(bool busy = false) {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    document->setValue("busy", busy);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(qySaveAndHandleError(moc()));
    return document;
  }
  // Googletest builds a new fixture object for each test, so every test starts with an empty list
  // of requests.
  std::shared_ptr<RecordingExchangeRateService> service_ = std::make_shared<RecordingExchangeRateService>();
};

TEST_F(ExchangeRateRequestTest, SavedDocumentInAnotherCurrencyAsksOnce) {
  auto document = savedDocument();
  document->setQyCurrencyCode(QString("usd"));
  EXPECT_EQ(service_->requests(), QStringList{document->uid()});
}

// Four reasons not to ask: the document was never saved, the new code is the default, the document
// is busy, and the euro sign, which is turned into EUR before it is compared with the default.
TEST_F(ExchangeRateRequestTest, NoRequestForUnsavedBusyOrDefaultCurrencyDocuments) {
  auto inserted = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  inserted->setQyCurrencyCode(QString("USD"));
  savedDocument()->setQyCurrencyCode(QString("EUR"));
  savedDocument(true)->setQyCurrencyCode(QString("USD"));
  savedDocument()->setQyCurrencyCode(QString("€"));
  EXPECT_TRUE(service_->requests().isEmpty());
}

TEST_F(ExchangeRateRequestTest, NoRequestWithoutModuleOrLibrary) {
  library_->setExchangeModule(nullptr);
  savedDocument()->setQyCurrencyCode(QString("USD"));
  // Brings the module back, so that in the second half the closed library is the sole reason for
  // the absence of a request.
  library_->setExchangeModule(service_);
  auto document = savedDocument();
  // Another library became current and is gone again: none is open.
  VXLedraLibrary::create()->makeCurrent();
  ASSERT_FALSE(VXLedraLibrary::currentLibrary());
  document->setQyCurrencyCode(QString("CHF"));
  // The currency is stored even though nobody can be asked for a rate.
  EXPECT_EQ(document->text("currencyCode"), "CHF");
  EXPECT_TRUE(service_->requests().isEmpty());
}

TEST_F(ExchangeRateRequestTest, OtherRateRelatedValuesAskToo) {
  auto document = savedDocument();
  // Written by key, which asks for nothing: the single request expected below comes from the date.
  document->setValue("currencyCode", QString("CHF"));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  document->setExchangeRateRelatedPrimitiveValue(QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC), "date");
  EXPECT_EQ(service_->requests().size(), 1);
}

// Checks which derived keys are reported as changed when one stored flag changes, so that
// observers of qyGross or qyReadNet learn that their value is now hidden.
TEST_F(DocumentValuesTest, DerivedKeysFollowTheirSources) {
  auto document = receipt();
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  std::vector<RecordChange> changes;
  int observer = moc().addChangeObserver([&](const ChangeNotification& n) { changes = n.updated; });
  document->setQyIsDocument(true);
  // Delivers the notification at once, without waiting for a save.
  moc().processPendingChanges();
  ASSERT_EQ(changes.size(), 1u);
  for (const char* key : {"qyIsDocument", "qyReadIsReceipt", "qyReadIsCredit", "qyGross", "qyReadNet"})
    EXPECT_TRUE(changeAffectsKey(changes[0], key)) << key;
  EXPECT_FALSE(changeAffectsKey(changes[0], "qyIsCredit"));
  // The net is worked out from gross and tax whatever the flag says, so it must not be reported.
  EXPECT_FALSE(changeAffectsKey(changes[0], "net"));
  // The observer writes into a local vector by reference, so it has to go before that vector does.
  moc().removeObserver(observer);
}

}  // namespace
}  // namespace qd
