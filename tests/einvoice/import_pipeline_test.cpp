// E-invoices through the real import into a library: XML invoices become their rendered PDF
// with the XML kept as original, hybrid PDFs take the values of their embedded invoice, and
// PDFs without one are no e-invoices.

#include <QDir>
#include <QLocale>

#include "../import/import_library_fixture.h"
#include "einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"
#include "model/document_display_values.h"
#include "model/document_tags.h"
#include "platform/kit/dates.h"
#include "sync/asset_url.h"

namespace qd::test {
namespace {

const QString kEInvoiceTag = QStringLiteral("e-invoice");

class EInvoiceImportTest : public ImportLibraryTest {
 protected:
  void SetUp() override {
    QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
    ImportLibraryTest::SetUp();
  }

  // The one document that importing the file added.
  std::shared_ptr<DocumentSchema> imported(const QString& name, const QByteArray& bytes) {
    const size_t before = documents().size();
    EXPECT_TRUE(importAndWait({write(name, bytes)}));
    EXPECT_TRUE(alerts_.isEmpty()) << alerts_.join('\n').toStdString();
    for (const std::shared_ptr<DocumentSchema>& doc : documents()) {
      if (doc->title() == name) {
        EXPECT_EQ(documents().size(), before + 1);
        return doc;
      }
    }
    ADD_FAILURE() << "no document titled " << name.toStdString();
    return nullptr;
  }

  static void expectValuesOf(const DocumentSchema& doc, const InvoiceFacts& facts) {
    const std::optional<QDateTime> date = dayDate(doc);
    ASSERT_TRUE(date);
    EXPECT_EQ(days(*date), facts.day);
    EXPECT_EQ(doc.qyGross(), facts.gross->twoDigits());
    // An e-invoice states its tax, a tax of 0 too.
    EXPECT_EQ(doc.decimal(QStringLiteral("tax")), facts.tax->twoDigits());
    EXPECT_EQ(doc.qyCurrencyCode(), facts.currency);
  }
};

TEST_F(EInvoiceImportTest, EachFixtureXmlBecomesATaggedDocumentWithTheXmlAsOriginal) {
  const QStringList files =
      QDir(einvoiceFixturesFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QByteArray xml = einvoiceFixture(file).toUtf8();
    const InvoiceFacts facts = invoiceFactsOfXml(QString::fromUtf8(xml));
    ASSERT_TRUE(facts.gross && facts.tax && facts.day != 0) << "the fixture lacks a value the test reads";
    const std::shared_ptr<DocumentSchema> doc = imported(file, xml);
    ASSERT_TRUE(doc);
    EXPECT_EQ(qyTagsAsCommaSeparatedString(*doc), kEInvoiceTag);
    expectValuesOf(*doc, facts);

    const std::optional<AssetInfo> asset = assetInfoFromAssetUrl(doc->qyAsset());
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->type, QStringLiteral("application/pdf"));
    const QString text = pdfToText(doc->qyAssetData().value_or(QByteArray()));
    EXPECT_TRUE(text.contains(facts.number)) << text.toStdString();
    EXPECT_TRUE(text.contains(facts.sellerName)) << text.toStdString();

    const std::optional<AssetInfo> original = assetInfoFromAssetUrl(doc->qyAssetOriginal());
    ASSERT_TRUE(original);
    EXPECT_TRUE(original->type.contains(QStringLiteral("xml"))) << original->type.toStdString();
    EXPECT_EQ(doc->qyAssetOriginalData(), xml);
  }
}

TEST_F(EInvoiceImportTest, FacturXPdfTakesTheValuesOfItsXmlNotOfItsPages) {
  // The visible pages are another invoice (01.01a, gross 336.90) than the embedded one.
  const QString xml = einvoiceFixture(QStringLiteral("03.01a-INVOICE_uncefact.xml"));
  const QByteArray pages = germanRenderedPdf(einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml")));
  ASSERT_FALSE(pages.isEmpty());
  const QByteArray hybrid = pdfWithEmbeddedFiles(pages, {{QStringLiteral("factur-x.xml"), xml.toUtf8()}});
  const std::shared_ptr<DocumentSchema> doc = imported(QStringLiteral("hybrid.pdf"), hybrid);
  ASSERT_TRUE(doc);
  EXPECT_EQ(qyTagsAsCommaSeparatedString(*doc), kEInvoiceTag);
  expectValuesOf(*doc, invoiceFactsOfXml(xml));
  EXPECT_NE(doc->qyGross(), Decimal::fromString(u"336.90"));
  // The hybrid PDF is its own original.
  EXPECT_EQ(doc->qyAssetData(), hybrid);
  EXPECT_FALSE(doc->qyAssetOriginal());
}

TEST_F(EInvoiceImportTest, PlainPdfIsNoEInvoice) {
  // Looks like an invoice, but carries none.
  const QByteArray pdf = germanRenderedPdf(einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml")));
  ASSERT_FALSE(pdf.isEmpty());
  const std::shared_ptr<DocumentSchema> doc = imported(QStringLiteral("plain.pdf"), pdf);
  ASSERT_TRUE(doc);
  EXPECT_FALSE(qyTagsAsCommaSeparatedString(*doc).contains(kEInvoiceTag));
  // Its values come from the feature script reading its pages.
  EXPECT_EQ(doc->qyGross(), Decimal::fromString(u"336.90"));
}

}  // namespace
}  // namespace qd::test
