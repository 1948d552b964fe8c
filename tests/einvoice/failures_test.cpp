// Input the script cannot render fails clearly, and odd but valid amounts never abort.

#include <gtest/gtest.h>

#include <QLocale>

#include "einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"

namespace qd {
namespace {

using test::einvoiceFixture;
using test::LogCapture;
using test::onWorkerThread;

// Hands broken and unusual invoices to the script and checks that bad ones are refused with a
// reason and odd ones still give values and a PDF. Inputs go through rendered, which builds a new
// API object on a worker thread, since the API turns down calls from the main thread. A refusal
// shows in two places: the returned optional is empty, and the reason stands in the log, so a
// LogCapture has to exist before the call. Several inputs are cut or altered copies of a fixture
// that otherwise renders.
std::optional<EInvoiceRendering> rendered(const QString& xml) {
  return onWorkerThread([&] {
    JavascriptEInvoiceAPI api;
    api.setLocale(QLocale(QLocale::English));
    return api.pdfFromXml(xml);
  });
}

struct BadXml {
  const char* label;
  QString xml;
  const char* reason;  // part of the logged rejection
};

TEST(EInvoiceFailures, BadXmlFailsWithItsReason) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  const QString invoice = einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml"));
  // Expanded, lol1 would be 10 copies of lol, lol2 100 and lol3 1,000, so the ID would grow to
  // 3,000 characters. The expected reason names the declaration, not the size.
  const QString bomb = QStringLiteral(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
      " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
      " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
      " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
      "<Invoice><ID>&lol3;</ID></Invoice>");
  // Here the reference stands without any declaration, in place of the invoice number, and the
  // logged reason has to quote it.
  QString undefinedEntity = invoice;
  undefinedEntity.replace(QStringLiteral("123456XX"), QStringLiteral("&lol3;"));
  // The two cuts differ: the first ends between elements with the root still open, the second
  // keeps six characters more and so stops within the tag, at "<cac:T".
  const std::vector<BadXml> cases{
      {"entity bomb", bomb, "document type declaration"},
      {"undefined entity", undefinedEntity, "&lol3;"},
      {"truncated", invoice.left(invoice.indexOf(QStringLiteral("<cac:TaxTotal>"))), "ends inside"},
      {"cut inside a tag", invoice.left(invoice.indexOf(QStringLiteral("<cac:TaxTotal>")) + 6),
       "ends inside"},
      {"closing tag mismatch", QStringLiteral("<Invoice><ID>1</Note></Invoice>"), "closes"},
      {"other XML", QStringLiteral("<Order><ID>1</ID></Order>"), "no e-invoice"},
      {"no XML", QStringLiteral("Invoice 1, 10 EUR"), "text outside"},
      {"empty", QString(), "empty"},
  };
  for (const BadXml& bad : cases) {
    SCOPED_TRACE(bad.label);
    // A new capture for each case, made before the call, so that a rejection logged for an earlier
    // case cannot satisfy the checks.
    LogCapture log;
    EXPECT_FALSE(rendered(bad.xml));
    EXPECT_TRUE(log.contains(QStringLiteral("#js Error: reject(")) &&
                log.contains(QString::fromUtf8(bad.reason)))
        << log.messages().join('\n').toStdString();
  }
}

// Needs no fixture. The tags are balanced, 5,000 levels below the root, so the depth is what is
// wrong with the text, not its syntax.
TEST(EInvoiceFailures, DeepNestingIsRefused) {
  const QString deep = QStringLiteral("<Invoice>") + QStringLiteral("<a>").repeated(5000) +
                       QStringLiteral("</a>").repeated(5000) + QStringLiteral("</Invoice>");
  LogCapture log;
  EXPECT_FALSE(rendered(deep));
  EXPECT_TRUE(log.contains(QStringLiteral("nested too deeply")));
}

// Amounts and identifiers that are unusual but valid render, and their values pass as
// they stand.
TEST(EInvoiceFailures, UnusualAmountsAndIbansNeverAbort) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  const QString invoice = einvoiceFixture(QStringLiteral("01.01a-INVOICE_uncefact.xml"));
  // One edit of the good invoice and the values expected after it. Only a case that turns the
  // invoice into a credit has to set the last field.
  struct Change {
    const char* label;
    QString from, to;
    const char* gross;
    QString iban;
    bool credit = false;
  };
  // The bare ">336.9<" matches the grand total and the amount due alike, so both turn negative at
  // once; the longer patterns change one element. With an amount due of 100 the gross stays
  // 336.90. The odd IBAN is not refused: "de00 1234 XXXX" comes back in capitals without its
  // spaces.
  const std::vector<Change> changes{
      // Negative totals make a credit, whose amounts are positive.
      {"negative totals", QStringLiteral(">336.9<"), QStringLiteral(">-336.9<"), "336.90",
       QStringLiteral("DE79000000001234567890"), true},
      {"zero grand total", QStringLiteral("<ram:GrandTotalAmount>336.9<"),
       QStringLiteral("<ram:GrandTotalAmount>0<"), "0", QStringLiteral("DE79000000001234567890")},
      {"amount due apart", QStringLiteral("<ram:DuePayableAmount>336.9<"),
       QStringLiteral("<ram:DuePayableAmount>100<"), "336.90", QStringLiteral("DE79000000001234567890")},
      {"invalid IBAN", QStringLiteral("DE79000000001234567890"), QStringLiteral("de00 1234 XXXX"), "336.90",
       QStringLiteral("DE001234XXXX")},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.label);
    QString xml = invoice;
    // Without a match the replacement would do nothing and the case would test the unchanged
    // invoice.
    ASSERT_TRUE(xml.contains(change.from));
    xml.replace(change.from, change.to);
    const std::optional<EInvoiceRendering> rendering = rendered(xml);
    ASSERT_TRUE(rendering && rendering->values);
    EXPECT_EQ(rendering->values->gross, Decimal::fromString(QString::fromLatin1(change.gross)));
    EXPECT_EQ(rendering->values->iban, change.iban);
    EXPECT_EQ(rendering->values->credit, change.credit);
    EXPECT_TRUE(test::pdfToText(rendering->pdf).contains(QStringLiteral("123456XX")));
  }
}

// Calls the API directly on the test's own thread instead of through rendered. The XML is a
// fixture that renders elsewhere, so the thread is the reason for the refusal.
TEST(EInvoiceFailures, MainThreadIsRefusedAtOnce) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  JavascriptEInvoiceAPI api;
  LogCapture log;
  EXPECT_FALSE(api.pdfFromXml(einvoiceFixture(QStringLiteral("01.01a-INVOICE_ubl.xml"))));
  EXPECT_FALSE(api.pdfFromJson(Value{{"number", "1"}}));
  EXPECT_TRUE(log.contains(QStringLiteral("should not be called on the main thread")));
}

}  // namespace
}  // namespace qd
