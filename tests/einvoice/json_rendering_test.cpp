// Invoice data rendered as PDF (the sample library's use), text outside Latin-1, and the
// language the rendering is told.

#include <gtest/gtest.h>

#include <QLocale>

#include "einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"

namespace qd {
namespace {

using test::onWorkerThread;

// Postcode and country are the same for every party, so a rendered text can tell seller and buyer
// apart by name, street and city alone. The street goes in as an array of address lines, although
// there is just one.
Value party(const char* name, const char* street, const char* city) {
  return Value{{"name", name},
               {"addressLines", Value(ValueArray{Value(street)})},
               {"postcode", "10115"},
               {"city", city},
               {"country", "DE"}};
}

// Every line is 2 × 50 = 100 net at 19 %, and the sums are worked out from lineCount instead of
// being added up by the renderer. Three lines give 300 + 57 = 357, and 120 lines give 12,000 +
// 2,280 = 14,280, the totals the tests look for. A change to price or rate has to be carried into
// taxes, totals and those expected texts.
Value invoiceData(int lineCount) {
  ValueArray lines;
  for (int i = 1; i <= lineCount; ++i) {
    lines.push_back(Value{{"name", Value(QStringLiteral("Beratung Stunde %1").arg(i))},
                          {"quantity", Value(2)},
                          {"unit", "HUR"},
                          {"price", Value(50.0)},
                          {"net", Value(100.0)},
                          {"rate", Value(19)}});
  }
  return Value{{"number", "RE-2024-0815"},
               {"issueDate", "2024-03-31"},
               {"currency", "EUR"},
               {"seller", party("Łukasz Wąsik Müller GmbH", "Straße des 17. Juni 1", "Berlin")},
               {"buyer", party("Ærø Café „Zum Hafen“", "Hafenweg 2", "Kiel")},
               {"iban", "DE02 1203 0000 0000 2020 51"},
               {"paymentTerms", "Zahlbar innerhalb von 14 Tagen – ohne Abzug. €-Beträge."},
               {"lines", Value(std::move(lines))},
               {"taxes", Value(ValueArray{Value{{"category", "S"},
                                                {"rate", Value(19)},
                                                {"basis", Value(100.0 * lineCount)},
                                                {"amount", Value(19.0 * lineCount)}}})},
               {"totals", Value{{"net", Value(100.0 * lineCount)},
                                {"tax", Value(19.0 * lineCount)},
                                {"gross", Value(119.0 * lineCount)},
                                {"due", Value(119.0 * lineCount)}}}};
}

// The API object lives and dies on the worker thread, and only the finished bytes come back. The
// locale is set before the call because it decides how dates and amounts are written: German gives
// "357,00 EUR", English "14,280.00 EUR".
std::optional<QByteArray> renderedJson(const Value& data, const QLocale& locale) {
  return onWorkerThread([&] {
    JavascriptEInvoiceAPI api;
    api.setLocale(locale);
    return api.pdfFromJson(data);
  });
}

TEST(EInvoiceJson, DataRendersWithLatin1KeptAndTheRestTransliterated) {
  const std::optional<QByteArray> pdf = renderedJson(invoiceData(3), QLocale(QLocale::German));
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->startsWith("%PDF-"));
  EXPECT_TRUE(test::qpdfChecks(*pdf));
  const QString text = test::pdfToText(*pdf);
  // Ł, ą and ś lose their marks, while ü, ß, Æ and ø are within Latin-1 and stay. The low and high
  // quotes, the dash and the euro sign lie outside Latin-1 too, yet are expected unchanged.
  const std::vector<const char*> expectedTexts{
      "Rechnung", "RE-2024-0815", "31.03.2024", "Lukasz Wasik Müller GmbH", "Straße des 17. Juni 1",
      "Ærø Café „Zum Hafen“", "DE02 1203 0000 0000 2020 51", "14 Tagen – ohne Abzug. €-Beträge.",
      "Beratung Stunde 3", "357,00 EUR"};
  for (const char* expected : expectedTexts) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
}

TEST(EInvoiceJson, LongTablesContinueOnFurtherPages) {
  const std::optional<QByteArray> pdf = renderedJson(invoiceData(120), QLocale(QLocale::English));
  ASSERT_TRUE(pdf);
  const QString text = test::pdfToText(*pdf);
  // A newline or space must follow the 1, or "Beratung Stunde 10" would satisfy the search for the
  // first line.
  EXPECT_TRUE(text.contains(QStringLiteral("Beratung Stunde 1\n")) ||
              text.contains(QStringLiteral("Beratung Stunde 1 ")));
  EXPECT_TRUE(text.contains(QStringLiteral("Beratung Stunde 120")));
  EXPECT_TRUE(text.contains(QStringLiteral("14,280.00 EUR")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page 3 of"))) << text.toStdString();
  // Form feeds mark page ends in the extracted text, so three of them show that the table really
  // was broken across pages.
  EXPECT_GE(text.count(QLatin1Char('\f')), 3);
}

TEST(EInvoiceJson, DataThatIsNoObjectGivesNothing) {
  test::LogCapture log;
  EXPECT_FALSE(renderedJson(Value("RE-1"), QLocale(QLocale::English)));
  EXPECT_TRUE(log.contains(QStringLiteral("no object")));
}

TEST(EInvoiceLanguage, CodeOfTheLocaleLanguageOrEnglish) {
  // The country plays no part: Swiss German is still "de". The C locale names no real language and
  // falls back to "en".
  EXPECT_EQ(JavascriptEInvoiceAPI::languageCode(QLocale(QLocale::German, QLocale::Switzerland)), "de");
  EXPECT_EQ(JavascriptEInvoiceAPI::languageCode(QLocale(QLocale::French)), "fr");
  EXPECT_EQ(JavascriptEInvoiceAPI::languageCode(QLocale::c()), "en");
}

}  // namespace
}  // namespace qd
