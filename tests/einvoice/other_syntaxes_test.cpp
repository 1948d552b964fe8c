// The syntaxes the shared fixtures do not cover: ZUGFeRD 1.0 and UBL credit notes.

#include <gtest/gtest.h>

#include <QLocale>

#include "einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

// The sums can be checked by hand: 19 % of 198.00 is 37.62 and 7 % of 281.00 is 19.67, together
// 57.29, and 479.00 + 57.29 = 536.29. The one line item covers just 20 × 9.90 = 198.00, so totals
// added up from the lines would not match the expected gross. Elements are nested and named
// differently from later syntaxes, with the line item after the settlement.
const char kZugferd1[] = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryDocument xmlns:rsm="urn:ferd:CrossIndustryDocument:invoice:1p0"
    xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:12"
    xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:15">
  <rsm:HeaderExchangedDocument>
    <ram:ID>ZF1-4711</ram:ID><ram:TypeCode>380</ram:TypeCode>
    <ram:IssueDateTime><udt:DateTimeString format="102">20140531</udt:DateTimeString></ram:IssueDateTime>
  </rsm:HeaderExchangedDocument>
  <rsm:SpecifiedSupplyChainTradeTransaction>
    <ram:ApplicableSupplyChainTradeAgreement>
      <ram:SellerTradeParty><ram:Name>Lieferant GmbH</ram:Name>
        <ram:PostalTradeAddress><ram:PostcodeCode>80333</ram:PostcodeCode>
          <ram:LineOne>Lieferantenstraße 20</ram:LineOne>
          <ram:CityName>München</ram:CityName><ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress>
      </ram:SellerTradeParty>
      <ram:BuyerTradeParty><ram:Name>Kunden AG</ram:Name></ram:BuyerTradeParty>
    </ram:ApplicableSupplyChainTradeAgreement>
    <ram:ApplicableSupplyChainTradeSettlement>
      <ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>
      <ram:SpecifiedTradeSettlementPaymentMeans>
        <ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE08700901001234567890</ram:IBANID>
        </ram:PayeePartyCreditorFinancialAccount>
      </ram:SpecifiedTradeSettlementPaymentMeans>
      <ram:ApplicableTradeTax><ram:CalculatedAmount>37.62</ram:CalculatedAmount>
        <ram:TypeCode>VAT</ram:TypeCode>
        <ram:BasisAmount>198.00</ram:BasisAmount><ram:ApplicablePercent>19.00</ram:ApplicablePercent>
          </ram:ApplicableTradeTax>
      <ram:ApplicableTradeTax><ram:CalculatedAmount>19.67</ram:CalculatedAmount>
        <ram:TypeCode>VAT</ram:TypeCode>
        <ram:BasisAmount>281.00</ram:BasisAmount><ram:ApplicablePercent>7.00</ram:ApplicablePercent>
          </ram:ApplicableTradeTax>
      <ram:SpecifiedTradeSettlementMonetarySummation>
        <ram:LineTotalAmount currencyID="EUR">479.00</ram:LineTotalAmount>
        <ram:TaxBasisTotalAmount currencyID="EUR">479.00</ram:TaxBasisTotalAmount>
        <ram:TaxTotalAmount currencyID="EUR">57.29</ram:TaxTotalAmount>
        <ram:GrandTotalAmount currencyID="EUR">536.29</ram:GrandTotalAmount>
        <ram:DuePayableAmount currencyID="EUR">536.29</ram:DuePayableAmount>
      </ram:SpecifiedTradeSettlementMonetarySummation>
    </ram:ApplicableSupplyChainTradeSettlement>
    <ram:IncludedSupplyChainTradeLineItem>
      <ram:AssociatedDocumentLineDocument><ram:LineID>1</ram:LineID></ram:AssociatedDocumentLineDocument>
      <ram:SpecifiedSupplyChainTradeAgreement><ram:NetPriceProductTradePrice>
        <ram:ChargeAmount>9.90</ram:ChargeAmount>
      </ram:NetPriceProductTradePrice></ram:SpecifiedSupplyChainTradeAgreement>
      <ram:SpecifiedSupplyChainTradeDelivery><ram:BilledQuantity unitCode="C62">20</ram:BilledQuantity>
      </ram:SpecifiedSupplyChainTradeDelivery>
      <ram:SpecifiedSupplyChainTradeSettlement><ram:SpecifiedTradeSettlementMonetarySummation>
        <ram:LineTotalAmount>198.00</ram:LineTotalAmount></ram:SpecifiedTradeSettlementMonetarySummation>
      </ram:SpecifiedSupplyChainTradeSettlement>
      <ram:SpecifiedTradeProduct><ram:Name>Trennblätter A4</ram:Name></ram:SpecifiedTradeProduct>
    </ram:IncludedSupplyChainTradeLineItem>
  </rsm:SpecifiedSupplyChainTradeTransaction>
</rsm:CrossIndustryDocument>)XML";

// Credit notes have their own root, line and quantity elements (CreditNote, CreditNoteLine,
// CreditedQuantity). The amounts are positive, 100.00 + 8.10 = 108.10, so it is the document type
// and not a sign that marks it as a credit. The seller's name holds an escaped ampersand that must
// come out as a plain "&", and the tax rate has a decimal place.
const char kCreditNote[] = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<CreditNote xmlns="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:ID>CN-17</cbc:ID><cbc:IssueDate>2023-11-02</cbc:IssueDate>
    <cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>
  <cbc:DocumentCurrencyCode>CHF</cbc:DocumentCurrencyCode>
  <cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Atelier &amp; Söhne</cbc:Name>
    </cac:PartyName>
    <cac:PostalAddress><cbc:StreetName>Bahnhofstrasse 1</cbc:StreetName><cbc:CityName>Zürich</cbc:CityName>
      <cbc:PostalZone>8001</cbc:PostalZone><cac:Country><cbc:IdentificationCode>CH</cbc:IdentificationCode>
        </cac:Country>
    </cac:PostalAddress></cac:Party></cac:AccountingSupplierParty>
  <cac:TaxTotal><cbc:TaxAmount currencyID="CHF">8.10</cbc:TaxAmount>
    <cac:TaxSubtotal><cbc:TaxableAmount currencyID="CHF">100.00</cbc:TaxableAmount>
      <cbc:TaxAmount currencyID="CHF">8.10</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>8.1</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal>
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:TaxExclusiveAmount currencyID="CHF">100.00</cbc:TaxExclusiveAmount>
    <cbc:TaxInclusiveAmount currencyID="CHF">108.10</cbc:TaxInclusiveAmount>
    <cbc:PayableAmount currencyID="CHF">108.10</cbc:PayableAmount></cac:LegalMonetaryTotal>
  <cac:CreditNoteLine><cbc:ID>1</cbc:ID><cbc:CreditedQuantity unitCode="C62">1</cbc:CreditedQuantity>
    <cbc:LineExtensionAmount currencyID="CHF">100.00</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>Returned frame</cbc:Name></cac:Item>
    <cac:Price><cbc:PriceAmount currencyID="CHF">100.00</cbc:PriceAmount></cac:Price></cac:CreditNoteLine>
</CreditNote>)XML";

// One document with what must be read from it and what must be printed. Amounts are kept as text
// and parsed to Decimal when compared, so no expected value passes through binary floating point.
struct Expected {
  const char* label;
  const char* xml;
  // Year, month and day as one number, the form days() returns: 31 May 2014 is 20140531.
  int day;
  const char* gross;
  const char* tax;
  const char* currency;
  // Rate and amount of each tax line, in the order of the document, since the vectors are compared
  // element by element.
  std::vector<RecognisedTaxLine> taxLines;
  // Amounts stay positive for a credit note, so this flag is what tells it from an invoice.
  bool credit;
  std::vector<const char*> shown;  // in the rendered PDF
};

TEST(OtherSyntaxes, ZugferdOneAndCreditNotesAreRead) {
  // Two tax rates in the first case check that the lines are kept apart while the tax is their
  // sum, 37.62 + 19.67 = 57.29. In the second, "8001 Zürich" is put together from two elements
  // that stand in the other order in the XML. Whole rates are built from an int, fractions from
  // text, so that 8.1 is exact.
  const std::vector<Expected> cases{
      {"ZUGFeRD 1.0",
       kZugferd1,
       20140531,
       "536.29",
       "57.29",
       "EUR",
       {{Decimal(19), *Decimal::fromString(u"37.62")}, {Decimal(7), *Decimal::fromString(u"19.67")}},
       false,
       {"Invoice", "ZF1-4711", "Lieferant GmbH", "Lieferantenstraße 20", "Trennblätter A4", "536.29 EUR"}},
      {"UBL credit note",
       kCreditNote,
       20231102,
       "108.10",
       "8.10",
       "CHF",
       {{*Decimal::fromString(u"8.1"), *Decimal::fromString(u"8.10")}},
       true,
       {"Credit note", "CN-17", "Atelier & Söhne", "8001 Zürich", "Returned frame", "108.10 CHF"}},
  };
  // A failed ASSERT leaves the whole test, so a first case that cannot be read keeps the second
  // from running. A failed EXPECT goes on to the next check.
  for (const Expected& expected : cases) {
    // Adds the label to failure messages from this round, which would otherwise show the same line
    // for both cases.
    SCOPED_TRACE(expected.label);
    // Each case gets a new API object, made and destroyed on the worker thread, so nothing carries
    // over from the document before. English is set because the expected texts, such as "Credit
    // note" and "536.29 EUR", are in that language.
    const std::optional<EInvoiceRendering> rendering = test::onWorkerThread([&] {
      JavascriptEInvoiceAPI api;
      api.setLocale(QLocale(QLocale::English));
      return api.pdfFromXml(QString::fromUtf8(expected.xml));
    });
    // Two things can be absent: the rendering as a whole, or the values within a rendering that
    // does have its PDF. Both must be there before they are dereferenced below.
    ASSERT_TRUE(rendering && rendering->values);
    // Refers into rendering, which lives until the end of this round.
    const RecognisedValues& values = *rendering->values;
    ASSERT_TRUE(values.date);
    EXPECT_EQ(days(*values.date), expected.day);
    EXPECT_EQ(values.gross, Decimal::fromString(QString::fromLatin1(expected.gross)));
    EXPECT_EQ(values.tax, Decimal::fromString(QString::fromLatin1(expected.tax)));
    EXPECT_EQ(values.currencyCode, QString::fromLatin1(expected.currency));
    // Also fails when a tax line is missing, doubled or in another order.
    EXPECT_EQ(values.taxLines, expected.taxLines);
    EXPECT_EQ(values.credit, expected.credit);
    // The values and the PDF are checked separately, as a value may be recognised and still not be
    // printed. A missing text puts the whole page text into the message.
    const QString text = test::pdfToText(rendering->pdf);
    for (const char* shown : expected.shown) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace qd
