// The derived values of documents: amounts in the library's currency, signed amounts, amount
// texts, dates, reference numbers, file URLs and list images, by function and by name.

#include "model_fixture.h"

#include "model/currency.h"
#include "model/decimal_sign.h"
#include "model/document_display_values.h"

#include <QLocale>

namespace qd {
namespace {

// Equality is expected to go by value and not by written decimals: the tests compare dec("100")
// with the difference of 119.00 and 19.00.
Decimal dec(const char* text) { return Decimal::parse(QString::fromLatin1(text)); }

class DisplayValuesTest : public ModelTest {
 protected:
  // The amount texts expected below, such as "1,234.50", depend on the default locale, and the
  // normalized amounts depend on the library's currency, so both are fixed here after the base
  // class has set up.
  void SetUp() override {
    ModelTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setDefaultCurrencyCode("EUR");
  }
  // The default locale belongs to the whole process; without the reset, later tests in the same
  // run would inherit the one set here.
  void TearDown() override {
    ModelTest::TearDown();
    QLocale::setDefault(QLocale::system());
  }
  // A null gross or tax stores an empty value, which is not the same as "0": the first is a
  // missing amount, the second a real zero. The tests rely on that difference.
  std::shared_ptr<DocumentSchema> booking(const char* gross, const char* tax, const char* currency = "EUR") {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
    document->setValue("gross", gross ? Value(dec(gross)) : Value());
    document->setValue("tax", tax ? Value(dec(tax)) : Value());
    document->setValue("currencyCode", QString::fromLatin1(currency));
    return document;
  }
  // 100.00 USD at a rate of 0.5 with the matching converted gross of 50.00 stored in amount. The
  // tax is a true zero, so the converted net equals the converted gross.
  std::shared_ptr<DocumentSchema> foreignBooking() {
    auto document = booking("100.00", "0", "USD");
    document->setValue("exchangeRate", dec("0.5"));
    document->setValue("amount", dec("50.00"));
    return document;
  }
};

// Neither a rate nor an amount is stored here, so the library's value of the gross has to come
// from the gross itself, with a rate of 1.
TEST_F(DisplayValuesTest, DefaultCurrencyBookingKeepsItsOwnAmounts) {
  auto document = booking("119.00", "19.00");
  EXPECT_EQ(document->net(), dec("100"));
  EXPECT_EQ(amountNormalized(*document), dec("119"));
  EXPECT_EQ(netNormalized(*document), dec("100"));
  EXPECT_EQ(taxNormalized(*document), dec("19"));
  EXPECT_EQ(exchangeRateNormalized(*document), dec("1"));
}

// The net converts as 100 * 0.5 = 50. The tax is what remains of the stored amount, and a
// remainder of zero is reported as no value, not as 0.
TEST_F(DisplayValuesTest, ForeignBookingConvertsItsNetWithTheRate) {
  auto document = foreignBooking();
  EXPECT_EQ(document->net(), dec("100")) << "a zero tax leaves the gross as net";
  EXPECT_EQ(netNormalized(*document), dec("50"));
  EXPECT_EQ(taxNormalized(*document), std::nullopt) << "50.00 - 50.00 is no tax";
  EXPECT_EQ(amountNormalized(*document), dec("50"));
}

// With a rate, the net is (119 - 19) * 0.9 = 90, the gross is 107.1 whether stored or computed as
// 119 * 0.9, and the tax is 107.1 - 90 = 17.1. Without a rate a foreign booking has no library
// value at all, even if an amount such as 950.00 is still stored. An empty currency code is
// treated like a foreign one.
TEST_F(DisplayValuesTest, ForeignAmountsHaveLibraryValuesOnlyWithARate) {
  using Amount = std::optional<Decimal>;
  struct Case {
    const char* what;
    const char* currency;
    const char* rate;    // exchangeRate, null for none
    const char* amount;  // the stored converted gross, null for none
    // An empty optional means that no value is expected. shownRate is 1 for the library's currency
    // although no rate is stored there.
    Amount gross, net, tax, shownRate;
  };
  const Case cases[] = {
      {"no rate, no amount", "USD", nullptr, nullptr, {}, {}, {}, {}},
      {"no rate, a stale amount", "USD", nullptr, "950.00", {}, {}, {}, {}},
      {"no currency at all", "", nullptr, nullptr, {}, {}, {}, {}},
      {"rate and amount", "USD", "0.9", "107.10", dec("107.1"), dec("90"), dec("17.1"), dec("0.9")},
      {"a rate before its amount", "USD", "0.9", nullptr, dec("107.1"), dec("90"), dec("17.1"), dec("0.9")},
      {"the library's currency", "EUR", nullptr, nullptr, dec("119"), dec("100"), dec("19"), dec("1")},
  };
  for (const Case& c : cases) {
    auto document = booking("119.00", "19.00", c.currency);
    if (c.rate) document->setValue("exchangeRate", dec(c.rate));
    if (c.amount) document->setValue("amount", dec(c.amount));
    EXPECT_EQ(amountNormalized(*document), c.gross) << c.what;
    EXPECT_EQ(netNormalized(*document), c.net) << c.what;
    EXPECT_EQ(taxNormalized(*document), c.tax) << c.what;
    EXPECT_EQ(exchangeRateNormalized(*document), c.shownRate) << c.what;
    // In the JSON a missing library value shows as an absent member, so the test asks for the key
    // and not for a null.
    const Value amounts = document->toJSONObject()["amounts"];
    EXPECT_EQ(amounts.contains("gross"), c.gross.has_value()) << c.what;
    EXPECT_EQ(amounts.contains("net"), c.net.has_value()) << c.what << ": never a net counted 1:1";
  }
}

// Taking the tax as the remainder, 107.10 - 90 = 17.1, keeps net and tax adding up to the stored
// amount. The sign is then applied to the converted value.
TEST_F(DisplayValuesTest, ForeignTaxIsTheConvertedAmountLessTheConvertedNet) {
  auto document = booking("119.00", "19.00", "USD");
  document->setValue("exchangeRate", dec("0.9"));
  document->setValue("amount", dec("107.10"));
  EXPECT_EQ(netNormalized(*document), dec("90"));
  EXPECT_EQ(taxNormalized(*document), dec("17.1"));
  EXPECT_EQ(signedTaxNormalized(*document), dec("-17.1")) << "a new document is a debit";
}

// Marking the booking as a plain document switches off the library values and amount texts
// although gross and tax stay stored. The document's own net and signed gross still answer from
// those attributes.
TEST_F(DisplayValuesTest, PlainDocumentHasNoLibraryAmountsButFollowsItsGross) {
  auto document = booking("119.00", "19.00");
  document->setQyIsDocument(true);
  EXPECT_EQ(amountNormalized(*document), std::nullopt);
  EXPECT_EQ(netNormalized(*document), std::nullopt);
  EXPECT_EQ(taxNormalized(*document), std::nullopt);
  EXPECT_EQ(exchangeRateNormalized(*document), std::nullopt);
  EXPECT_EQ(signedAmountNormalized(*document), std::nullopt);
  // The loop needs these functions to share one signature, because the element type of the braced
  // list is deduced from them. The expected result is no value, unlike the empty text that a
  // booking without a gross gives.
  for (auto text : {grossString, netString, taxString, amountString, grossWithCurrencyString,
                    netWithCurrencyString, amountWithCurrencyString, grossWithAllCurrenciesString})
    EXPECT_EQ(text(*document), std::nullopt);
  EXPECT_EQ(document->net(), dec("100"));
  EXPECT_EQ(document->signedGross(), dec("-119"));
  EXPECT_TRUE(hasBankPaymentData(*document));
  EXPECT_EQ(creditImage(*document), "ListDocument");
}

// A zero gross yields no net, whereas a zero tax on a real gross yields the full gross as net.
TEST_F(DisplayValuesTest, ZeroGrossHasNoNetAndNoPayment) {
  auto document = booking("0", "0");
  EXPECT_EQ(document->net(), std::nullopt);
  EXPECT_FALSE(hasBankPaymentData(*document));
}

// The direction has three states. False makes 119 into -119 and true leaves it positive; an unset
// credit counts positive like a credit, yet has bank payment data and the debit image like a
// debit.
TEST_F(DisplayValuesTest, DebitsCountNegativeCreditsAndUnsetDirectionsPositive) {
  struct Case {
    Value credit;
    const char* signedGross;
    const char* signedNet;
    bool bankPayment;
    const char* image;
  };
  for (const Case& c :
       {Case{false, "-119", "-100", true, "ListDebit"}, Case{true, "119", "100", false, "ListCredit"},
        Case{Value(), "119", "100", true, "ListDebit"}}) {
    auto document = booking("119.00", "19.00");
    document->setValue("credit", c.credit);
    EXPECT_EQ(document->signedGross(), dec(c.signedGross));
    EXPECT_EQ(signedAmountNormalized(*document), dec(c.signedGross));
    EXPECT_EQ(signedNetNormalized(*document), dec(c.signedNet));
    EXPECT_EQ(hasBankPaymentData(*document), c.bankPayment);
    EXPECT_EQ(creditImage(*document), c.image);
  }
}

// The net text is 1234.5 - 19 = 1215.5, grouped and filled up to two decimals. With a foreign
// currency the booking's own amount comes first and the library's follows the arrow.
TEST_F(DisplayValuesTest, AmountTextsCarryTheirCurrencyCodes) {
  auto document = booking("1234.5", "19");
  EXPECT_EQ(grossString(*document), "1,234.50");
  EXPECT_EQ(netString(*document), "1,215.50");
  EXPECT_EQ(grossWithCurrencyString(*document), "EUR 1,234.50");
  EXPECT_EQ(grossWithAllCurrenciesString(*document), "EUR 1,234.50") << "one currency, one part";

  auto foreign = foreignBooking();
  EXPECT_EQ(grossWithAllCurrenciesString(*foreign), QStringLiteral("USD 100.00 \u2192 EUR 50.00"));
  EXPECT_EQ(amountString(*foreign), "50.00");
  EXPECT_EQ(amountWithCurrencyString(*foreign), "EUR 50.00");

  auto empty = booking(nullptr, nullptr, "");
  EXPECT_EQ(grossString(*empty), "");
  EXPECT_EQ(grossWithCurrencyString(*empty), "??? ");
  EXPECT_EQ(grossWithAllCurrenciesString(*empty), QStringLiteral("???  \u2192 EUR "))
      << "empty amounts stay empty";
}

// The steps build on each other: the setting alone changes nothing until a payment date exists,
// and then the payment date wins.
TEST_F(DisplayValuesTest, SignificantDateIsThePaymentDateOnlyWhereTheLibrarySaysSo) {
  const QDateTime date(QDate(2024, 1, 10), QTime(0, 0));
  const QDateTime paid(QDate(2024, 2, 20), QTime(0, 0));
  auto document = booking("10", "0");
  document->setValue("date", date);
  EXPECT_EQ(significantDate(*document), date) << "setting off";

  library_->settingsSynced()->setValue("sPaymentDateSignificant", true);
  EXPECT_EQ(significantDate(*document), date) << "no payment date";
  document->setValue("paymentDate", paid);
  EXPECT_EQ(significantDate(*document), paid);

  // The setting is read through the open library, so closing it brings back the document date
  // although the payment date is still stored. This has to be the last step.
  library_->close();
  EXPECT_EQ(significantDate(*document), date) << "no open library";
}

// The time 15:42:07 is cut to midnight of the same day. The year does not follow this date: it
// comes from dateCreated, so a 2024 date still gives 2021 once the creation date is changed.
TEST_F(DisplayValuesTest, DayDateStoresTheStartOfItsDay) {
  auto document = booking("10", "0");
  setDayDate(*document, QDateTime(QDate(2024, 5, 17), QTime(15, 42, 7)));
  EXPECT_EQ(dayDate(*document), QDateTime(QDate(2024, 5, 17), QTime(0, 0)));
  EXPECT_EQ(year(*document), QDate::currentDate().year()) << "the year of its creation";
  document->setValue("dateCreated", QDateTime(QDate(2021, 7, 1), QTime(12, 0)));
  EXPECT_EQ(year(*document), 2021);
  setDayDate(*document, std::nullopt);
  EXPECT_TRUE(document->primitiveValue("date").isNone());
  EXPECT_EQ(dateString(*document), "");
}

// "RE-2023-0042" gives 42 and not 2023, because the last run counts and its leading zeros fall
// away. Zero stands both for no digits and for a run beyond int64_t: 9223372036854775807 is still
// read, one more gives 0. The emoji take two UTF-16 units each and must not disturb the scan.
TEST_F(DisplayValuesTest, ReferenceNumberIsTheLastRunOfDigits) {
  const std::pair<QString, int64_t> cases[] = {
      {"RE-2023-0042", 42},
      {"0000", 0},
      {"A17b", 17},
      {"ABC", 0},
      {"", 0},
      {"  \t 12 \n", 12},
      {QStringLiteral("\U0001F600 Rechnung 7 \U0001F9FE-0815 \U0001F600"), 815},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", 0},
  };
  for (const auto& [reference, number] : cases)
    EXPECT_EQ(referenceNumberOfText(reference), number) << reference.toStdString();

  // The document's reference is held in the attribute name; without one the number is 0.
  auto document = booking("10", "0");
  EXPECT_EQ(referenceNumber(*document), 0);
  document->setValue("name", QString("INV-77"));
  EXPECT_EQ(referenceNumber(*document), 77);
}

// A web address, a path without a scheme and a malformed URL all give no file. In a file URL the
// percent escape is decoded, so "bill%201.pdf" names "bill 1.pdf".
TEST_F(DisplayValuesTest, OriginalSourceIsOnlyALocalFile) {
  auto document = booking("10", "0");
  EXPECT_EQ(originalSourceFileURL(*document), std::nullopt);
  for (const char* text : {"https://example.com/bill.pdf", "bill.pdf", "file://["}) {
    document->setValue("urlString", QString(text));
    EXPECT_EQ(originalSourceFileURL(*document), std::nullopt) << text;
  }
  document->setValue("urlString", QString("file:///home/anna/Scans/bill%201.pdf"));
  EXPECT_EQ(originalSourceFileURL(*document), QUrl::fromLocalFile("/home/anna/Scans/bill 1.pdf"));
}

// A bare amount changes the gross and leaves the currency alone. An object sets both, so whatever
// it lacks or holds in another form is cleared: the text "7" empties the gross while CHF is still
// taken.
TEST_F(DisplayValuesTest, GrossMagicTakesAnAmountOrAnAmountWithCurrency) {
  auto document = booking("10", "0");
  setGrossMagic(*document, dec("12.5"));
  EXPECT_EQ(document->decimal("gross"), dec("12.5"));
  EXPECT_EQ(document->text("currencyCode"), "EUR");

  setGrossMagic(*document, Value{{"value", dec("99")}});
  EXPECT_EQ(document->decimal("gross"), dec("99"));
  EXPECT_TRUE(document->primitiveValue("currencyCode").isNone()) << "a missing code clears it";

  setGrossMagic(*document, Value{{"value", QString("7")}, {"currencyCode", QString("CHF")}});
  EXPECT_TRUE(document->primitiveValue("gross").isNone());
  EXPECT_EQ(document->text("currencyCode"), "CHF");

  // The gross is filled first, so that an empty one afterwards proves that the text cleared it.
  document->setValue("gross", dec("5"));
  setGrossMagic(*document, QString("5"));
  EXPECT_TRUE(document->primitiveValue("gross").isNone());
}

// NaN and a missing value both come out as no value, while zero remains a value of its own.
TEST_F(DisplayValuesTest, SignOperationsTurnNaNIntoNothing) {
  EXPECT_EQ(qyNegative(Decimal(5)), Decimal(-5));
  EXPECT_EQ(qyNegative(Decimal(-5)), Decimal(5));
  EXPECT_EQ(qyNegative(Decimal::nan()), std::nullopt);
  EXPECT_EQ(qyValue(Decimal::nan()), std::nullopt);
  EXPECT_EQ(qyValue(Decimal(0)), Decimal(0));
  EXPECT_EQ(qyNegative(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace qd
