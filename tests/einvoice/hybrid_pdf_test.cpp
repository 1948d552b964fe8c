// Hybrid PDFs: the invoice XML embedded in a PDF is found by its file name and read; PDFs
// without one are turned away before the script is asked.

#include <gtest/gtest.h>

#include "einvoice_test_support.h"
#include "import/js/embedded_invoice.h"
#include "import/js/javascript_einvoice_api.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

using test::einvoiceFixture;
using test::EmbeddedFile;
using test::onWorkerThread;
using test::pdfWithEmbeddedFiles;

// The visible invoice of a hybrid PDF: the rendering of the same XML.
QByteArray renderedPdf(const QString& xml) {
  // A failed rendering becomes an empty byte array, which SetUp then reports.
  return onWorkerThread([&] { return JavascriptEInvoiceAPI().pdfFromXml(xml); })
      .value_or(EInvoiceRendering{})
      .pdf;
}

// Empty both when the PDF carries no invoice and when the script rejects the one it carries; the
// tests tell these apart by the log.
std::optional<EInvoiceReading> read(const QByteArray& pdf) {
  return onWorkerThread([&] { return JavascriptEInvoiceAPI().parseEInvoice(pdf); });
}

// Holds two different invoices: xml_ is the one to embed, with a gross of 804.86, and plain_ the
// visible PDF of another, with 336.90. A value read from the wrong place therefore shows.
class HybridPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests need no check of their
    // own.
    QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
    xml_ = einvoiceFixture(QStringLiteral("03.01a-INVOICE_uncefact.xml"));
    plain_ = renderedPdf(einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml")));
    ASSERT_FALSE(plain_.isEmpty());
  }
  QString xml_;
  QByteArray plain_;
};

TEST_F(HybridPdfTest, FacturXPdfGivesTheValuesOfItsXml) {
  const test::InvoiceFacts facts = test::invoiceFactsOfXml(xml_);
  // With object streams (filespec dictionaries compressed inside them) and without.
  for (bool objectStreams : {true, false}) {
    SCOPED_TRACE(objectStreams);
    // The helper adds the file to a copy, so plain_ serves both rounds unchanged.
    const QByteArray hybrid =
        pdfWithEmbeddedFiles(plain_, {{QStringLiteral("factur-x.xml"), xml_.toUtf8()}}, objectStreams);
    const std::optional<EInvoiceReading> reading = read(hybrid);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->fileName, QStringLiteral("factur-x.xml"));
    ASSERT_TRUE(reading->values);
    ASSERT_TRUE(reading->values->date);
    EXPECT_EQ(days(*reading->values->date), facts.day);
    EXPECT_EQ(reading->values->gross, facts.gross);
    EXPECT_EQ(reading->values->tax, facts.tax);
    EXPECT_EQ(reading->values->currencyCode, facts.currency);
    // The values are the embedded invoice's, not those of the visible pages (01.01a).
    EXPECT_NE(reading->values->gross, Decimal::fromString(u"336.90"));
  }
}

TEST_F(HybridPdfTest, InvoiceIsFoundByAnyOfItsNamesAmongOtherFiles) {
  // Two spellings differ only in case, and the name has to come back as the PDF writes it. The
  // invoice is added last, behind a text file and another XML file, so neither the first
  // attachment nor the first XML may be taken for it.
  for (const char* name : {"factur-x.xml", "zugferd-invoice.xml", "ZUGFeRD-invoice.xml", "xrechnung.xml"}) {
    SCOPED_TRACE(name);
    const QByteArray hybrid =
        pdfWithEmbeddedFiles(plain_, {{QStringLiteral("terms.txt"), "Terms"},
                                      {QStringLiteral("timesheet.xml"), "<hours>3</hours>"},
                                      {QString::fromLatin1(name), xml_.toUtf8()}});
    EXPECT_EQ(embeddedInvoiceFileName(hybrid), QString::fromLatin1(name));
    const std::optional<EInvoiceReading> reading = read(hybrid);
    ASSERT_TRUE(reading && reading->values);
    EXPECT_EQ(reading->values->gross, Decimal::fromString(u"804.86"));
  }
}

TEST_F(HybridPdfTest, PdfWithoutAnInvoiceIsNoEInvoice) {
  // The second case embeds a valid invoice under names that do not count. "factur-x.xml.bak" shows
  // that beginning with a known name is not enough; the content is not consulted.
  const std::vector<std::pair<const char*, QByteArray>> cases{
      {"plain PDF", plain_},
      {"other attachments only",
       pdfWithEmbeddedFiles(plain_, {{QStringLiteral("invoice.xml"), xml_.toUtf8()},
                                     {QStringLiteral("factur-x.xml.bak"), xml_.toUtf8()}})},
      {"no PDF at all", QByteArray("<?xml version=\"1.0\"?><Invoice/>")},
      {"empty", QByteArray()},
  };
  for (const auto& [label, pdf] : cases) {
    SCOPED_TRACE(label);
    EXPECT_FALSE(embeddedInvoiceFileName(pdf));
    test::LogCapture log;
    EXPECT_FALSE(read(pdf));
    // Turned away natively: the script never saw it.
    EXPECT_FALSE(log.contains(QStringLiteral("swiftAsyncParseZugferdPdf")));
  }
}

// The file name is a known one, so the native lookup lets these PDFs pass and the script has to
// judge the content. The logged rejection proves that it was asked, unlike for PDFs without an
// invoice.
TEST_F(HybridPdfTest, EmbeddedFileThatIsNoInvoiceIsRejectedByTheScript) {
  const std::vector<std::pair<const char*, QByteArray>> cases{
      {"not XML", QByteArray("just some text")},
      {"other XML", QByteArray("<?xml version=\"1.0\"?><Order><ID>1</ID></Order>")},
      {"truncated", xml_.toUtf8().left(xml_.size() / 2)},
      {"entity bomb",
       QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                  "<Invoice>&b;</Invoice>")},
  };
  for (const auto& [label, data] : cases) {
    SCOPED_TRACE(label);
    test::LogCapture log;
    EXPECT_FALSE(read(pdfWithEmbeddedFiles(plain_, {{QStringLiteral("factur-x.xml"), data}})));
    EXPECT_TRUE(log.contains(QStringLiteral("#js Error: reject(")))
        << log.messages().join('\n').toStdString();
  }
}

TEST_F(HybridPdfTest, EmbeddedFileInflatingBeyondTheCapIsRefused) {
  // 40 MB of one character compress to some 40 KB.
  QByteArray huge = xml_.toUtf8();
  // The 41,943,040 spaces go between two elements, where XML allows them. The invoice stays
  // well-formed with the same values, which leaves its size as the reason for the refusal.
  huge.insert(huge.indexOf("<rsm:ExchangedDocument>"), QByteArray(40 * 1024 * 1024, ' '));
  test::LogCapture log;
  EXPECT_FALSE(read(pdfWithEmbeddedFiles(plain_, {{QStringLiteral("factur-x.xml"), huge}})));
  EXPECT_TRUE(log.contains(QStringLiteral("larger than"))) << log.messages().join('\n').toStdString();
}

}  // namespace
}  // namespace qd
