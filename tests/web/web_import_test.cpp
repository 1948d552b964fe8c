/*
 * Imports mail files, mail bytes and web addresses into a library and reads the stored documents
 * back. Addresses point at a LoopbackServer, whose request counts show what was fetched, and
 * stored PDFs are read with the helpers from pdf_inspection.h. The server answers on the test's
 * own thread, so waiting for an import has to keep the event loop running. The timeouts of
 * VXProcessHTML are shared by the tests in this process, so a test that changes them sets them
 * again afterwards.
 */
#include "import/html/vx_process_html.h"
#include "import_library_fixture.h"
#include "loopback_server.h"
#include "model/document_display_values.h"
#include "pdf_inspection.h"
#include "sync/asset_url.h"
#include "test_files.h"
#include "test_mails.h"
#include "text_pdf.h"

#include <QRandomGenerator>
#include <QTcpServer>

namespace qd::test {
namespace {

// Adds ways to look at what an import stored, and a PDF whose exact bytes tests expect to find
// again.
class WebImportTest : public ImportLibraryTest {
 protected:
  // Follows the address in the given field to a file and returns its bytes. A missing field and an
  // address that leads to no file both give empty bytes, so a comparison with known content fails
  // without a crash.
  QByteArray assetBytes(const DocumentSchema& doc, const QString& key) {
    const std::optional<QString> asset = doc.text(key);
    if (!asset) return QByteArray();
    const std::optional<QUrl> file = library_->fileUrlForAssetUrl(*asset);
    return file ? testing::readBytes(file->toLocalFile()) : QByteArray();
  }

  // A wrong number of documents fails the test without stopping it, so callers still check the
  // pointer. With several documents the first is returned, with none a null pointer.
  std::shared_ptr<DocumentSchema> onlyDocument() {
    const auto docs = documents();
    EXPECT_EQ(docs.size(), 1u);
    return docs.empty() ? nullptr : docs.front();
  }

  // Returns true once the queue holds no more operations, and false after two minutes. An empty
  // queue does not mean that the import succeeded, so callers look at the documents as well.
  bool importDataAndWait(const QByteArray& data, const QString& type) {
    auto session = std::make_shared<VXImportSession>();
    import_->addImportWithData(data, type, session);
    return QTest::qWaitFor([&] { return import_->importQueue().operationCount() == 0; }, 120000);
  }

  const QByteArray invoice_ = textPdf({QStringLiteral("Rechnung Nummer 4711"), QStringLiteral("Betrag 99,00 EUR")});
};

TEST_F(WebImportTest, MailImportsItsFirstPdfAttachmentWithTheMailAsOriginal) {
  const QByteArray mail = mailWithInvoice(invoice_);
  ASSERT_TRUE(importAndWait({write(QStringLiteral("rechnung.eml"), mail)}));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  // The title is the name of the attachment, not the subject of the mail.
  EXPECT_EQ(doc->title(), QStringLiteral("Rechnung März.pdf"));
  // The time of day is dropped: noon on 3 March becomes the start of that day.
  EXPECT_EQ(dayDate(*doc), QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
  EXPECT_EQ(assetBytes(*doc, QStringLiteral("asset")), invoice_);
  // The mail is kept byte for byte, and the type checked below is that of a mail, not of the PDF
  // taken from it.
  EXPECT_EQ(assetBytes(*doc, QStringLiteral("assetOriginal")), mail);
  const std::optional<AssetInfo> original = assetInfoFromAssetUrl(doc->text(QStringLiteral("assetOriginal")));
  ASSERT_TRUE(original);
  EXPECT_EQ(original->type, QStringLiteral("message/rfc822"));
  EXPECT_TRUE(alerts_.isEmpty());
}

TEST_F(WebImportTest, MailInAlternativeModeImportsItsBody) {
  auto session = std::make_shared<VXImportSession>();
  // The mode turns the choice around: the same mail is now printed from its body, and the title
  // comes from the subject instead of the attachment's name.
  session->setAltMode(true);
  ASSERT_TRUE(importAndWait({write(QStringLiteral("rechnung.eml"), mailWithInvoice(invoice_))}, session));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->title(), QStringLiteral("Ihre Rechnung für März"));
  EXPECT_TRUE(pdfText(assetBytes(*doc, QStringLiteral("asset"))).contains(QStringLiteral("Anbei Ihre Rechnung.")));
}

TEST_F(WebImportTest, HtmlMailShowsItsTextAndPictureAndNeverFetchesTheTrackingPixel) {
  LoopbackServer server;
  // The address has a real answer, so the zero count at the end means that nobody asked for it,
  // not that a request failed.
  server.answer(QStringLiteral("/pixel.gif"), "image/png", redPng());
  ASSERT_TRUE(importAndWait({write(QStringLiteral("newsletter.eml"), latin1HtmlMail(server.url("/pixel.gif")))}));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  const QByteArray pdf = assetBytes(*doc, QStringLiteral("asset"));
  EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Grüße")));
  // At its own 40 px the picture would cover only about 21 by 21 pixels here, so the red area
  // below also shows that the width and height in the HTML were used.
  const QImage page = pdfFirstPageImage(pdf);
  ASSERT_FALSE(page.isNull());
  // The 300 px picture at 96 px per inch is some 150 by 150 pixels at 50 dpi.
  EXPECT_GT(redPixels(page), 100 * 100);
  EXPECT_EQ(server.allRequests(), 0);
}

TEST_F(WebImportTest, TextOnlyMailInMemoryBecomesItsText) {
  // Bytes in memory have no file name, so the type is passed along with them.
  ASSERT_TRUE(importDataAndWait(windows1252TextMail(), QStringLiteral("message/rfc822")));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->title(), QStringLiteral("Quittung"));
  // The address is made from the Message-ID, without its angle brackets.
  EXPECT_EQ(doc->text(QStringLiteral("urlString")), QStringLiteral("mid:4711.rechnung@example.org"));
  EXPECT_TRUE(pdfText(assetBytes(*doc, QStringLiteral("asset"))).contains(QStringLiteral("12,50 €")));
}

TEST_F(WebImportTest, EmlxFileIsReadWithoutItsEnvelope) {
  const QByteArray message = mailWithInvoice(invoice_);
  // The leading number is the length of the message in bytes; what follows the message belongs to
  // the envelope.
  const QByteArray emlx = QByteArray::number(message.size()) + "\n" + message + "<?xml version=\"1.0\"?><plist/>\n";
  ASSERT_TRUE(importAndWait({write(QStringLiteral("12345.emlx"), emlx)}));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  EXPECT_EQ(assetBytes(*doc, QStringLiteral("asset")), invoice_);
  // The original is the bare message, without the length and the property list around it.
  EXPECT_EQ(assetBytes(*doc, QStringLiteral("assetOriginal")), message);
}

TEST_F(WebImportTest, PageWhoseImageNeverAnswersIsPrintedAfterTheTimeout) {
  LoopbackServer server;
  server.answer(QStringLiteral("/order/confirmation"), "text/html",
                "<html><body><p>Bestellung 5521 bestaetigt</p><img src=\"/never.png\"></body></html>");
  server.hang(QStringLiteral("/never.png"));
  // The image keeps the page from finishing, so the import has to wait for a time limit. The
  // limits are set before the import starts.
  VXProcessHTML::setTimeouts(std::chrono::seconds(8), std::chrono::seconds(60));
  const QUrl url = server.url(QStringLiteral("/order/confirmation"));
  ASSERT_TRUE(importAndWait({url}));
  // These values are static and would otherwise carry over into tests that run later in this
  // process.
  VXProcessHTML::setTimeouts(std::chrono::seconds(10), std::chrono::seconds(60));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->text(QStringLiteral("urlString")), url.toString());
  EXPECT_TRUE(pdfText(assetBytes(*doc, QStringLiteral("asset"))).contains(QStringLiteral("Bestellung 5521")));
  EXPECT_FALSE(doc->text(QStringLiteral("assetOriginal")));
  // The one request shows that the page did ask for the image, and that it was not asked for again
  // after the wait.
  EXPECT_EQ(server.requests(QStringLiteral("/never.png")), 1);
}

TEST_F(WebImportTest, FailingAddressesMakeNoDocumentAndAPdfAddressIsStoredUnchanged) {
  LoopbackServer server;
  // The address ends in .pdf but delivers HTML, so the ending alone must not decide what is
  // stored.
  server.answer(QStringLiteral("/fake.pdf"), "text/html", "<html><body>Login required</body></html>");
  server.answer(QStringLiteral("/files/beleg.pdf"), "application/pdf", invoice_);
  server.redirect(QStringLiteral("/loop.pdf"), QStringLiteral("/loop.pdf"));
  // A port that was open a moment ago and is closed now gives an address that refuses connections.
  // The number has to be read before close(), because a server that does not listen reports port
  // 0.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QUrl refused(QStringLiteral("http://127.0.0.1:%1/page").arg(closed.serverPort()));
  closed.close();
  struct Case {
    QUrl url;
    QString failure;
  };
  // An error status, a refused connection, content of the wrong kind and an endless redirect; each
  // has to show up in the alert with its own words.
  const Case failures[] = {
      {server.url(QStringLiteral("/missing")), QStringLiteral("HTTP status 404")},
      {refused, QStringLiteral("ERR_CONNECTION_REFUSED")},
      {server.url(QStringLiteral("/fake.pdf")), QStringLiteral("The address did not deliver a PDF")},
      {server.url(QStringLiteral("/loop.pdf")), QStringLiteral("could not be read")},
  };
  for (const Case& failure : failures) {
    // Cleared for each case, so that the single alert counted below belongs to this address.
    alerts_.clear();
    ASSERT_TRUE(importAndWait({failure.url}));
    EXPECT_TRUE(documents().empty()) << failure.url.toString().toStdString();
    ASSERT_EQ(alerts_.size(), 1);
    EXPECT_TRUE(alerts_.front().contains(failure.failure)) << alerts_.front().toStdString();
  }
  // The first request and ten redirects, no more.
  EXPECT_EQ(server.requests(QStringLiteral("/loop.pdf")), 11);
  // The failures left no document behind, so this import's document is the only one.
  ASSERT_TRUE(importAndWait({server.url(QStringLiteral("/files/beleg.pdf"))}));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  EXPECT_EQ(assetBytes(*doc, QStringLiteral("asset")), invoice_);
  EXPECT_FALSE(doc->text(QStringLiteral("assetOriginal")));
}

TEST_F(WebImportTest, PictureAddressIsStoredAsPdfWithThePictureAsOriginal) {
  LoopbackServer server;
  server.answer(QStringLiteral("/scans/beleg.png"), "image/png", redPng());
  ASSERT_TRUE(importAndWait({server.url(QStringLiteral("/scans/beleg.png"))}));
  const auto doc = onlyDocument();
  ASSERT_TRUE(doc);
  // The picture is wrapped in a PDF, while the bytes as delivered are kept as the original.
  EXPECT_TRUE(assetBytes(*doc, QStringLiteral("asset")).startsWith("%PDF"));
  EXPECT_EQ(assetBytes(*doc, QStringLiteral("assetOriginal")), redPng());
}

// Each hostile mail gives a failure line or a document; the document already there stays.
TEST_F(WebImportTest, HostileMailsNeverCrashAndLeaveEarlierDocumentsAlone) {
  ASSERT_TRUE(importAndWait({write(QStringLiteral("first.eml"), mailWithInvoice(invoice_))}));
  const auto first = onlyDocument();
  ASSERT_TRUE(first);
  // Title and bytes are copied now, to be compared once the other mails have gone through the same
  // library.
  const QString title = first->title();
  const QByteArray asset = assetBytes(*first, QStringLiteral("asset"));
  QByteArray random(64 * 1024, '\0');
  // A fixed seed makes the same bytes on each run.
  QRandomGenerator generator(29);
  for (char& c : random) c = static_cast<char>(generator.bounded(256));
  const std::pair<QString, QByteArray> mails[] = {
      {QStringLiteral("empty.eml"), QByteArray()},
      {QStringLiteral("random.eml"), random},
      {QStringLiteral("nested.eml"), nestedMultiparts(5000)},
      {QStringLiteral("header.eml"), longHeaderLine(1024 * 1024)},
      {QStringLiteral("truncated.eml"), truncatedBase64Attachment(invoice_)},
  };
  std::vector<ImportItem> items;
  for (const auto& [name, bytes] : mails) items.push_back(write(name, bytes));
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait(items, session));
  // Five mails go in, and each adds one to either the imports or the messages. Three documents and
  // two messages would do, but a mail that vanished would leave the sum at four.
  EXPECT_EQ(session->importCount() + session->errorMessages().size(), 5);
  EXPECT_TRUE(session->errorMessages().join(QLatin1Char('\n')).contains(QStringLiteral("Email without data")));
  const auto docs = documents();
  // Some of the mails may become documents too, so the first one is looked for by its id and not
  // by the number of documents.
  EXPECT_TRUE(std::any_of(docs.begin(), docs.end(), [&](const auto& doc) { return doc->objectId() == first->objectId(); }));
  EXPECT_EQ(first->title(), title);
  EXPECT_EQ(assetBytes(*first, QStringLiteral("asset")), asset);
}

// Closing the library while web pages load (their server never answers) returns: the pages
// are given up, and what the running conversions hand the main thread is served.
TEST_F(WebImportTest, ClosingWhilePagesLoadReturnsAndKeepsWhatWasSaved) {
  LoopbackServer server;
  std::vector<ImportItem> pages;
  for (int i = 0; i < 3; ++i) {
    server.hang(QStringLiteral("/slow-%1").arg(i));
    pages.push_back(server.url(QStringLiteral("/slow-%1").arg(i)));
  }
  // Longer than any close should take, so that only the cancellation ends the waits.
  VXProcessHTML::setTimeouts(std::chrono::seconds(600), std::chrono::seconds(600));
  // The condition holds once a page request has reached the server, so at least one load is under
  // way by then.
  closeDuringImportAndReopen({invoice_}, QStringLiteral("pdf"), QStringLiteral("asset"), pages,
                             [&] { return server.allRequests() > 0; });
  // Back to short limits, since ten minutes would otherwise apply to later tests as well.
  VXProcessHTML::setTimeouts(std::chrono::seconds(10), std::chrono::seconds(60));
}

}  // namespace
}  // namespace qd::test
