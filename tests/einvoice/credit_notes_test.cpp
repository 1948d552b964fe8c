// Credit notes keep one form on every import path: credit set, amounts positive. The
// shared fixtures are made credit notes as senders write them (UBL CreditNote, CII type
// 381, amounts positive or negative); a rendered credit note without its XML goes through
// the feature script. Documents stored before in another form stay as they are.

#include <QRegularExpression>

#include "../import/import_library_fixture.h"
#include "einvoice_test_support.h"
#include "model/document_tags.h"

namespace qd::test {
namespace {

// The UBL invoice as a UBL credit note of the same values.
QString ublCreditNote(QString xml) {
  xml.replace(QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"),
              QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"));
  xml.replace(QRegularExpression(QStringLiteral("<(/?)(ubl:)?Invoice([ >])")), QStringLiteral("<\\1\\2CreditNote\\3"));
  xml.replace(QStringLiteral("InvoiceTypeCode>380<"), QStringLiteral("CreditNoteTypeCode>381<"));
  xml.replace(QStringLiteral("InvoiceTypeCode>"), QStringLiteral("CreditNoteTypeCode>"));
  xml.replace(QStringLiteral("InvoiceLine>"), QStringLiteral("CreditNoteLine>"));
  xml.replace(QStringLiteral("InvoicedQuantity"), QStringLiteral("CreditedQuantity"));
  return xml;
}

// The CII invoice as a CII credit note (type 381); with negative amounts, its totals and tax
// amounts written with a minus, as some senders do.
QString ciiCreditNote(QString xml, bool negativeAmounts) {
  xml.replace(QStringLiteral("<ram:TypeCode>380</ram:TypeCode>"), QStringLiteral("<ram:TypeCode>381</ram:TypeCode>"));
  if (negativeAmounts) {
    static const QRegularExpression amount(QStringLiteral(
        "(<ram:(?:CalculatedAmount|TaxBasisTotalAmount|TaxTotalAmount|GrandTotalAmount|DuePayableAmount)[^>]*>)"));
    xml.replace(amount, QStringLiteral("\\1-"));
  }
  return xml;
}

class CreditNoteImportTest : public ImportLibraryTest {
 protected:
  void SetUp() override {
    QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
    ImportLibraryTest::SetUp();
  }

  std::shared_ptr<DocumentSchema> imported(const QString& name, const QByteArray& bytes) {
    EXPECT_TRUE(importAndWait({write(name, bytes)}));
    EXPECT_TRUE(alerts_.isEmpty()) << alerts_.join('\n').toStdString();
    for (const std::shared_ptr<DocumentSchema>& doc : documents()) {
      if (doc->title() == name) return doc;
    }
    ADD_FAILURE() << "no document titled " << name.toStdString();
    return nullptr;
  }
};

Decimal absolute(const Decimal& value) { return value < Decimal(0) ? -value : value; }

TEST_F(CreditNoteImportTest, EInvoiceCreditNotesAreCreditsWithPositiveAmounts) {
  const QString ubl = einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml"));
  const QString cii = einvoiceFixture(QStringLiteral("01.01a-INVOICE_uncefact.xml"));
  const struct {
    const char* name;
    QString xml;
    bool credit;
  } cases[] = {
      {"ubl-credit-note.xml", ublCreditNote(ubl), true},
      {"cii-credit-note.xml", ciiCreditNote(cii, false), true},
      {"cii-credit-note-negative.xml", ciiCreditNote(cii, true), true},
      {"ubl-invoice.xml", ubl, false},
      // An invoice whose prepayment exceeds it: the amount due is negative, the invoice no credit.
      {"negative-due.xml", einvoiceFixture(QStringLiteral("03.01a-INVOICE_uncefact.xml")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The values of the invoice the case was made from.
    const InvoiceFacts facts = invoiceFactsOfXml(c.xml.contains(QStringLiteral("CreditNote")) ? ubl : c.xml);
    ASSERT_TRUE(facts.gross && facts.tax && !facts.tax->isZero());
    const std::shared_ptr<DocumentSchema> doc = imported(QString::fromLatin1(c.name), c.xml.toUtf8());
    ASSERT_TRUE(doc);
    EXPECT_EQ(qyTagsAsCommaSeparatedString(*doc), QStringLiteral("e-invoice"));
    EXPECT_EQ(doc->qyIsCredit(), c.credit);
    EXPECT_EQ(doc->qyGross(), absolute(*facts.gross).twoDigits());
    EXPECT_EQ(doc->decimal(QStringLiteral("tax")), absolute(*facts.tax).twoDigits());
    // A refund counts as money in, an invoice as money out.
    EXPECT_EQ(doc->signedGross(), c.credit ? doc->qyGross() : -*doc->qyGross());
  }
}

TEST_F(CreditNoteImportTest, ARenderedCreditNoteReadByTheFeatureScriptIsACreditToo) {
  const QString xml = ublCreditNote(einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml")));
  const QByteArray pdf = germanRenderedPdf(xml);
  ASSERT_FALSE(pdf.isEmpty());
  const QString text = pdfToText(pdf);
  ASSERT_TRUE(text.contains(QStringLiteral("Gutschrift"))) << text.toStdString();
  const std::shared_ptr<DocumentSchema> doc = imported(QStringLiteral("gutschrift.pdf"), pdf);
  ASSERT_TRUE(doc);
  EXPECT_FALSE(qyTagsAsCommaSeparatedString(*doc).contains(QStringLiteral("e-invoice")));
  EXPECT_TRUE(doc->qyIsCredit()) << text.toStdString();
  EXPECT_EQ(doc->qyGross(), Decimal::fromString(u"336.90"));
}

TEST_F(CreditNoteImportTest, ACreditNoteStoredWithANegativeGrossStaysAsStored) {
  // The form PDF credit notes were stored in before: debit with negative amounts.
  std::shared_ptr<DocumentSchema> stored = DocumentSchema::qyMakeDocumentSchemaWithMOC(*library_->moc());
  ASSERT_TRUE(stored);
  const QString uid = stored->uid();
  stored->setValue(QStringLiteral("gross"), *Decimal::fromString(u"-59.50"));
  stored->setValue(QStringLiteral("tax"), *Decimal::fromString(u"-9.50"));
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  stored.reset();
  const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("L.quilldesk")));
  import_.reset();
  library_->close();

  library_ = VXLedraLibrary::create();
  ASSERT_FALSE(library_->read(url));
  EXPECT_FALSE(library_->moc()->hasChanges());
  std::shared_ptr<DocumentSchema> reopened;
  for (const std::shared_ptr<DocumentSchema>& doc : documents()) {
    if (doc->uid() == uid) reopened = doc;
  }
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(reopened->qyIsCredit());
  EXPECT_EQ(reopened->qyGross(), Decimal::fromString(u"-59.50"));
  EXPECT_EQ(reopened->decimal(QStringLiteral("tax")), Decimal::fromString(u"-9.50"));
  // Sums count it as the refund it is, like a credit note of the one form.
  EXPECT_EQ(reopened->signedGross(), Decimal::fromString(u"59.50"));
}

}  // namespace
}  // namespace qd::test
