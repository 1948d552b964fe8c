// The shared fixtures: both syntaxes of each business case give the values that the XML
// states, and a readable PDF.

#include <gtest/gtest.h>

#include <QLocale>

#include "einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

using test::einvoiceFixture;
using test::InvoiceFacts;
using test::invoiceFactsOfXml;
using test::onWorkerThread;

// Renders the shared invoices and compares the values and the PDF text with what Qt's XML reader
// finds in the same XML. The parameterised suite takes each business case in turn, checking its
// files against their own facts and then against one another. The single tests below it pin
// amounts written out by hand, for what the facts do not cover: amounts due, tax lines and the
// language of the page. They share no state, as rendered makes a new API object on a worker thread
// for each call. Its locale is German unless a test passes another, which those looking for
// English words must do.
std::optional<EInvoiceRendering> rendered(const QString& xml,
                                          const QLocale& locale = QLocale(QLocale::German)) {
  return onWorkerThread([&] {
    JavascriptEInvoiceAPI api;
    api.setLocale(locale);
    return api.pdfFromXml(xml);
  });
}

// The name becomes the suffix of the test's name, so it has to be unique and made of letters,
// digits or underscores. One file is enough; the comparison between syntaxes then has nothing to
// do.
struct BusinessCase {
  const char* name;
  std::vector<const char*> files;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const BusinessCase& businessCase, std::ostream* out) { *out << businessCase.name; }

class FixtureInvoicesTest : public ::testing::TestWithParam<BusinessCase> {};

TEST_P(FixtureInvoicesTest, EachSyntaxGivesTheValuesOfTheXml) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  // Filled with one entry per file. A failed ASSERT leaves the test before the comparison at the
  // end, so that loop can rely on each entry having a date.
  std::vector<RecognisedValues> all;
  for (const char* file : GetParam().files) {
    SCOPED_TRACE(file);
    const QString xml = einvoiceFixture(QString::fromLatin1(file));
    ASSERT_FALSE(xml.isEmpty());
    const InvoiceFacts facts = invoiceFactsOfXml(xml);
    // Guards the dereferences below. A day of 0 means that the reader found no date.
    ASSERT_TRUE(facts.gross && facts.tax && facts.day != 0) << "the fixture lacks a value the test reads";

    const std::optional<EInvoiceRendering> rendering = rendered(xml);
    ASSERT_TRUE(rendering);
    ASSERT_TRUE(rendering->values);
    const RecognisedValues& values = *rendering->values;
    ASSERT_TRUE(values.date);
    // Both sides are whole numbers of the form yyyymmdd, so no time of day or time zone enters the
    // comparison.
    EXPECT_EQ(days(*values.date), facts.day);
    // The XML may write fewer decimals than the script reports, such as 336.9 for 336.90, so the
    // fact is brought to two digits first.
    EXPECT_EQ(values.gross, facts.gross->twoDigits());
    // An e-invoice states its tax, a tax of 0 too.
    EXPECT_EQ(values.tax, facts.tax->twoDigits());
    EXPECT_EQ(values.currencyCode, facts.currency);
    ASSERT_TRUE(values.content);
    EXPECT_TRUE(values.content->startsWith(facts.sellerName)) << values.content->left(80).toStdString();
    all.push_back(values);
  }
  // Compares each later file with the first. Tax lines and IBAN are checked only here, as the
  // facts of the XML do not include them; a case with a single file skips the loop.
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_EQ(days(*all[i].date), days(*all[0].date));
    EXPECT_EQ(all[i].gross, all[0].gross);
    EXPECT_EQ(all[i].tax, all[0].tax);
    EXPECT_EQ(all[i].taxLines, all[0].taxLines);
    EXPECT_EQ(all[i].currencyCode, all[0].currencyCode);
    EXPECT_EQ(all[i].iban, all[0].iban);
  }
}

TEST_P(FixtureInvoicesTest, RenderedPdfShowsNumberSellerAndGrandTotal) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  for (const char* file : GetParam().files) {
    SCOPED_TRACE(file);
    const QString xml = einvoiceFixture(QString::fromLatin1(file));
    const InvoiceFacts facts = invoiceFactsOfXml(xml);
    // English, because the words and the number format looked for below are English.
    const std::optional<EInvoiceRendering> rendering = rendered(xml, QLocale(QLocale::English));
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(test::qpdfChecks(rendering->pdf));
    const QString text = test::pdfToText(rendering->pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Invoice"))) << text.toStdString();
    EXPECT_TRUE(text.contains(facts.number)) << text.toStdString();
    EXPECT_TRUE(text.contains(facts.sellerName)) << text.toStdString();
    // The amount is expected together with its currency, for example "804.86 EUR" for 03.01a.
    EXPECT_TRUE(text.contains(facts.gross->toFixed(2) + " " + facts.currency)) << text.toStdString();
  }
}

// 02.04a has a grand total of zero, 03.01a a negative amount due, 01.17a an amount due
// that differs from the grand total by a rounding amount.
INSTANTIATE_TEST_SUITE_P(
    BusinessCases, FixtureInvoicesTest,
    ::testing::Values(
        BusinessCase{"PlainInvoice", {"01.01a-INVOICE_ubl.xml", "01.01a-INVOICE_uncefact.xml"}},
        BusinessCase{"ZeroGrandTotal", {"02.04a-INVOICE_ubl.xml", "02.04a-INVOICE_uncefact.xml"}},
        BusinessCase{"NegativeAmountDue", {"03.01a-INVOICE_ubl.xml", "03.01a-INVOICE_uncefact.xml"}},
        BusinessCase{"RoundedAmountDue", {"01.17a-INVOICE_uncefact.xml"}}),
    [](const ::testing::TestParamInfo<BusinessCase>& info) { return std::string(info.param.name); });

// The gross is the invoice's value even when less, or more, is left to pay.
TEST(FixtureInvoices, AmountDueBesideTheGrossIsShownButTheGrossIsTheValue) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  // 804.86 less 1,030.00 gives the -225.14 still due. All three amounts matter: the first as the
  // value, the other two as text on the page.
  const std::optional<EInvoiceRendering> negative =
      rendered(einvoiceFixture(QStringLiteral("03.01a-INVOICE_uncefact.xml")), QLocale(QLocale::English));
  ASSERT_TRUE(negative && negative->values);
  EXPECT_EQ(negative->values->gross, Decimal::fromString(u"804.86"));
  const QString text = test::pdfToText(negative->pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Amount due"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("-225.14 EUR"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("1,030.00 EUR"))) << text.toStdString();

  // Here the amount due is 0.01 above the gross: the page shows 336.91 while the value stays
  // 336.90.
  const std::optional<EInvoiceRendering> rounded =
      rendered(einvoiceFixture(QStringLiteral("01.17a-INVOICE_uncefact.xml")), QLocale(QLocale::English));
  ASSERT_TRUE(rounded && rounded->values);
  EXPECT_EQ(rounded->values->gross, Decimal::fromString(u"336.90"));
  EXPECT_TRUE(test::pdfToText(rounded->pdf).contains(QStringLiteral("336.91 EUR")));
}

TEST(FixtureInvoices, TaxLinesFollowTheVatBreakdown) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  const std::optional<EInvoiceRendering> oneRate =
      rendered(einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml")));
  ASSERT_TRUE(oneRate && oneRate->values);
  // Each line is a rate and its tax amount. The gross of 336.90 less 22.04 leaves 314.86, of which
  // 7 % is again 22.04.
  EXPECT_EQ(oneRate->values->taxLines,
            (std::vector<RecognisedTaxLine>{{Decimal(7), *Decimal::fromString(u"22.04")}}));
  EXPECT_EQ(oneRate->values->iban, QStringLiteral("DE79000000001234567890"));

  const std::optional<EInvoiceRendering> twoRates =
      rendered(einvoiceFixture(QStringLiteral("03.01a-INVOICE_ubl.xml")));
  ASSERT_TRUE(twoRates && twoRates->values);
  // Vectors compare element by element, so the order counts too: 19 % comes before 7 %.
  EXPECT_EQ(twoRates->values->taxLines,
            (std::vector<RecognisedTaxLine>{{Decimal(19), *Decimal::fromString(u"109.99")},
                                            {Decimal(7), *Decimal::fromString(u"7.59")}}));
}

TEST(FixtureInvoices, AZeroTaxIsStoredAsZeroWithItsZeroRateLine) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  for (const char* file : {"02.04a-INVOICE_ubl.xml", "02.04a-INVOICE_uncefact.xml"}) {
    const std::optional<EInvoiceRendering> exempt = rendered(einvoiceFixture(QString::fromLatin1(file)));
    ASSERT_TRUE(exempt && exempt->values) << file;
    EXPECT_EQ(exempt->values->tax, Decimal(0)) << file;
    // The list is not empty for an exempt invoice: it holds one line with rate 0 and amount 0.
    EXPECT_EQ(exempt->values->taxLines, (std::vector<RecognisedTaxLine>{{Decimal(0), Decimal(0)}})) << file;
  }
}

TEST(FixtureInvoices, TitleFollowsTheLanguage) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  const QString xml = einvoiceFixture(QStringLiteral("01.01a-INVOICE_uncefact.xml"));
  const QString german = test::pdfToText(rendered(xml, QLocale(QLocale::German))->pdf);
  EXPECT_TRUE(german.contains(QStringLiteral("Rechnung")));
  // German writes the decimal comma, where the English PDF has 336.90.
  EXPECT_TRUE(german.contains(QStringLiteral("336,90 EUR")));
  // The umlaut also shows that letters beyond ASCII survive the way into the PDF and out again
  // through pdftotext.
  EXPECT_TRUE(german.contains(QStringLiteral("Geschäftsbedingungen")));
  const QString english = test::pdfToText(rendered(xml, QLocale(QLocale::English))->pdf);
  EXPECT_TRUE(english.contains(QStringLiteral("Invoice")));
  EXPECT_FALSE(english.contains(QStringLiteral("Rechnungsnummer")));
}

}  // namespace
}  // namespace qd
