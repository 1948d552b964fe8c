// E-invoice XML through the real import as users bring it: in the encoding it declares,
// and, where it cannot be read, with the reason in the session's failure line.

#include <QStringEncoder>

#include "../import/import_library_fixture.h"
#include "einvoice_test_support.h"

namespace qd::test {
namespace {

// Imports XML files as bytes into a library and checks the outcome that a user would see. A
// readable file must leave no error message and a document with the seller's name intact; an
// unreadable one must leave exactly one message and no document. invoiceWithUmlauts only changes
// the encoding named in the declaration and returns text, so the caller has to encode it to match,
// or deliberately not. failuresOf then writes the bytes, runs the import and returns the messages.
class EInvoiceIntakeTest : public ImportLibraryTest {
 protected:
  void SetUp() override {
    // Comes before the base class sets up, so no library is made when the fixtures are absent.
    QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
    ImportLibraryTest::SetUp();
  }

  // The UBL fixture with a seller whose name needs more than ASCII.
  static QString invoiceWithUmlauts(const QString& encodingName) {
    QString xml = einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml"));
    xml.replace(QStringLiteral("[Seller name]"), QStringLiteral("Müller und Söhne Köln"));
    xml.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"%1\"").arg(encodingName));
    return xml;
  }

  QStringList failuresOf(const QString& name, const QByteArray& bytes) {
    // A session for each file, so the messages returned belong to that file alone. The import is
    // expected to report true even when the file is refused; the refusal shows only in the
    // messages.
    auto session = std::make_shared<VXImportSession>();
    EXPECT_TRUE(importAndWait({write(name, bytes)}, session));
    return session->errorMessages();
  }
};

TEST_F(EInvoiceIntakeTest, TheDeclaredEncodingIsHonoured) {
  struct Case {
    const char* label;
    QByteArray bytes;
  };
  QStringEncoder latin1(QStringConverter::Latin1);
  // Both UTF-16 files declare plain "UTF-16", which leaves the byte order open, so the byte order
  // mark has to tell it: ü is FC 00 in the first and 00 FC in the second.
  QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  QStringEncoder utf16be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
  // Requested by name, as Qt's list of built-in encodings has Latin1 but not this one.
  QStringEncoder windows1252("windows-1252");
  const Case cases[] = {
      {"ISO-8859-1", latin1(invoiceWithUmlauts(QStringLiteral("ISO-8859-1")))},
      {"windows-1252", windows1252(invoiceWithUmlauts(QStringLiteral("windows-1252")))},
      {"UTF-16LE", utf16(invoiceWithUmlauts(QStringLiteral("UTF-16")))},
      {"UTF-16BE", utf16be(invoiceWithUmlauts(QStringLiteral("UTF-16")))},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Documents of earlier cases stay in the library, so each file needs a title of its own to be
    // found again.
    const QString name = QStringLiteral("invoice%1.xml").arg(index++);
    EXPECT_EQ(failuresOf(name, c.bytes), QStringList());
    bool found = false;
    for (const std::shared_ptr<DocumentSchema>& doc : documents()) {
      if (doc->title() != name) continue;
      found = true;
      EXPECT_TRUE(
          doc->text(QStringLiteral("content")).value_or(QString()).contains(QStringLiteral("Müller und Söhne Köln")))
          << doc->text(QStringLiteral("content")).value_or(QString()).left(300).toStdString();
    }
    // Without it, a file that added no document would pass, since the loop would have nothing to
    // check.
    EXPECT_TRUE(found);
  }
}

TEST_F(EInvoiceIntakeTest, AnInvoiceThatCannotBeReadSaysWhy) {
  const QString invoice = einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml"));
  // Declared as UTF-8 but written as Latin-1: ü becomes the single byte FC, which cannot occur in
  // UTF-8.
  QByteArray latin1AsUtf8 = invoiceWithUmlauts(QStringLiteral("UTF-8")).toLatin1();
  struct Case {
    const char* label;
    QByteArray bytes;
    QString reason;
  };
  // The 300 nested elements also have a root that is no invoice, yet the depth is the reason
  // given. The truncated text keeps "<cac:T" of its last tag, which is why the message names
  // <cac:T>.
  const Case cases[] = {
      {"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE Invoice [<!ENTITY a \"b\">]>\n<Invoice><ID>&a;</ID></Invoice>",
       "The XML has a document type declaration, which is not read (entities are not expanded)."},
      {"too deep", "<?xml version=\"1.0\"?>" + QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300),
       "The XML is nested too deeply."},
      {"truncated", invoice.left(invoice.indexOf(QStringLiteral("<cac:TaxTotal>")) + 6).toUtf8(),
       "The XML ends inside the tag <cac:T>."},
      {"no invoice root", "<?xml version=\"1.0\"?><Order><ID>1</ID></Order>",
       "The XML is no e-invoice: its root element is <Order>."},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><Invoice/>",
       "The XML is written in the encoding “x-no-such-code”, which cannot be read."},
      {"latin-1 declared as utf-8", latin1AsUtf8, "The XML is not valid UTF-8 text."},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString name = QStringLiteral("bad%1.xml").arg(index++);
    // Compares the whole list, so a second message or any other wording fails too. For the first
    // case the line begins with "bad0.xml: ".
    EXPECT_EQ(failuresOf(name, c.bytes), QStringList{name + QStringLiteral(": ") + c.reason});
  }
  // Checked once after all cases: none of the refused files may leave a document behind.
  EXPECT_TRUE(documents().empty());
}

}  // namespace
}  // namespace qd::test
