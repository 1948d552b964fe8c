/*
 * Runs whole imports against a real library and checks what they leave behind: the document
 * record, its stored files, the session's counts and messages, and the alerts. A test writes a
 * file, hands it to importAndWait, which keeps the event loop running until the batch completes,
 * and then fetches the documents afresh. The tests cover successful PDFs, images and e-invoices,
 * then duplicates, failures, cancelling and notifications. A session object is passed where a test
 * needs the batch's own results; the fixture collects alerts across all batches of a test.
 */
#include "import_library_fixture.h"
#include "text_pdf.h"

#include "model/document_display_values.h"
#include "import/module/vx_import_operation.h"
#include "model/document_tags.h"
#include "platform/kit/notification_center.h"
#include "sync/asset_url.h"

#include <QBuffer>

#include <atomic>
#include <QImage>

namespace qd::test {
namespace {

using ImportPipelineTest = ImportLibraryTest;

TEST_F(ImportPipelineTest, AnInvoicePdfBecomesACompleteDocument) {
  const QString path = write(QStringLiteral("invoice.pdf"), invoicePdf());
  ASSERT_TRUE(importAndWait({path}));
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  const DocumentSchema& doc = *docs.front();
  EXPECT_FALSE(doc.flag(QStringLiteral("busy")));
  EXPECT_EQ(doc.title(), QStringLiteral("invoice.pdf"));
  EXPECT_TRUE(doc.text(QStringLiteral("content")).value_or(QString()).contains(QStringLiteral("Printer paper")));
  EXPECT_EQ(doc.text(QStringLiteral("metaData")).value_or(QString()).size(), 12);
  EXPECT_EQ(dayDate(doc), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
  EXPECT_EQ(doc.qyGross(), Decimal::fromString(u"119.00"));
  // The record remembers where the file came from as a file URL, not as a plain path.
  EXPECT_EQ(doc.text(QStringLiteral("urlString")), QUrl::fromLocalFile(path).toString());
  const std::optional<AssetInfo> asset = assetInfoFromAssetUrl(doc.text(QStringLiteral("asset")));
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->type, QStringLiteral("application/pdf"));
  EXPECT_EQ(asset->name, QStringLiteral("invoice.pdf"));
  // An unconverted PDF is its own original.
  EXPECT_FALSE(doc.text(QStringLiteral("assetOriginal")));
  EXPECT_TRUE(alerts_.isEmpty());
}

// A tax stated as zero is a tax of 0, not an unknown tax.
TEST_F(ImportPipelineTest, AnInvoiceWithoutTaxKeepsItsZeroTax) {
  const QString path = write(QStringLiteral("zero.pdf"),
                             textPdf({QStringLiteral("Rechnung"), QStringLiteral("Rechnungsdatum: 12.04.2024"),
                                      QStringLiteral("Nettobetrag\t949,26 EUR"), QStringLiteral("MwSt. 0 %\t0,00 EUR"),
                                      QStringLiteral("Gesamtbetrag\t949,26 EUR"),
                                      QStringLiteral("Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.")}));
  ASSERT_TRUE(importAndWait({path}));
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs.front()->qyGross(), Decimal::fromString(u"949.26"));
  // Net and gross are both 949.26, so the total alone would not reveal a lost tax; only this check
  // tells 0 from unknown.
  EXPECT_EQ(docs.front()->decimal(QStringLiteral("tax")), Decimal::fromString(u"0"));
}

TEST_F(ImportPipelineTest, TheSameFileAgainMarksTheDocument) {
  const QString path = write(QStringLiteral("invoice.pdf"), invoicePdf());
  ASSERT_TRUE(importAndWait({path}));
  const QByteArray copy = invoicePdf();
  // Same content under another name and path, so only the content can reveal the duplicate.
  const QString again = write(QStringLiteral("same-invoice.pdf"), copy);
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({again}, session));
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  // No second record is made. The existing one is marked instead, with a status code and the date
  // of the second session, which groups it with that import.
  EXPECT_EQ(docs.front()->primitiveValue(QStringLiteral("statusCode")).toInt(), 333);
  EXPECT_EQ(docs.front()->date(QStringLiteral("importGroupDate")), session->date());
  // A duplicate counts neither as an import nor as an error; it has its own message list, which
  // names both the new file and the document already there.
  EXPECT_EQ(session->importCount(), 0);
  EXPECT_TRUE(session->errorMessages().isEmpty());
  EXPECT_EQ(session->duplicateMessages(),
            QStringList{QStringLiteral("same-invoice.pdf: Already in the library as “invoice.pdf”")});
  // The only alert from both imports, since the first one went through without any.
  EXPECT_EQ(alerts_.size(), 1);
}

TEST_F(ImportPipelineTest, BrokenFilesFailClearlyAndLeaveNoRecord) {
  std::vector<ImportItem> items;
  // Three kinds of failure, four files each: empty files, a PNG signature followed by noise, and
  // well-formed XML that is no invoice. The number written into the last two kinds keeps their
  // contents distinct; the empty files are identical and must still count one by one.
  for (int i = 0; i < 4; ++i) items.push_back(write(QStringLiteral("empty%1.pdf").arg(i), QByteArray()));
  for (int i = 0; i < 4; ++i)
    items.push_back(write(QStringLiteral("broken%1.png").arg(i), QByteArray::fromHex("89504e470d0a1a0a") + "noise" + QByteArray::number(i)));
  for (int i = 0; i < 4; ++i)
    items.push_back(write(QStringLiteral("note%1.xml").arg(i), "<?xml version=\"1.0\"?><note>" + QByteArray::number(i) + "</note>"));
  ASSERT_TRUE(importAndWait(items));
  EXPECT_TRUE(documents().empty());
  ASSERT_EQ(alerts_.size(), 1);
  const QStringList lines = alerts_.front().split(QLatin1Char('\n'));
  EXPECT_EQ(lines.first(), QStringLiteral("12 entries failed to import."));
  // All 12 failures share one alert. Its first line gives the total and 10 more lines follow,
  // fewer than the failures, so the details are cut short.
  EXPECT_EQ(lines.size(), 11);
}

TEST_F(ImportPipelineTest, AFailedImportReleasesItsContentSoARetryRunsAgain) {
  const QString path = write(QStringLiteral("broken.png"), QByteArray::fromHex("89504e470d0a1a0a") + "noise");
  // Both rounds import the same bytes and must fail with the same message. If the first failure
  // kept its claim on the content, the second round would be turned away as a duplicate instead of
  // being tried again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto session = std::make_shared<VXImportSession>();
    ASSERT_TRUE(importAndWait({path}, session));
    EXPECT_EQ(session->errorMessages(), QStringList{QStringLiteral("broken.png: File has no content")}) << attempt;
  }
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ImportPipelineTest, AFileGivenTwiceIsImportedOnce) {
  const QString path = write(QStringLiteral("invoice.pdf"), invoicePdf());
  auto session = std::make_shared<VXImportSession>();
  // The path, its file URL and the path again all name one file, which gives one import and one
  // document.
  ASSERT_TRUE(importAndWait({path, QUrl::fromLocalFile(path), path}, session));
  EXPECT_EQ(session->importCount(), 1);
  EXPECT_EQ(documents().size(), 1u);
}

TEST_F(ImportPipelineTest, AnImageIsStoredAsPdfWithTheImageAsOriginal) {
  const QByteArray png = whitePng({400, 200});
  const QString path = write(QStringLiteral("scan.png"), png);
  ASSERT_TRUE(importAndWait({path}));
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_TRUE(docs.front()->flag(QStringLiteral("ocr")));
  const std::optional<AssetInfo> asset = assetInfoFromAssetUrl(docs.front()->text(QStringLiteral("asset")));
  const std::optional<AssetInfo> original = assetInfoFromAssetUrl(docs.front()->text(QStringLiteral("assetOriginal")));
  ASSERT_TRUE(asset && original);
  EXPECT_EQ(asset->type, QStringLiteral("application/pdf"));
  // The stored PDF keeps the name of the image, extension included, so the type has to be read
  // from the type field and not from the name.
  EXPECT_EQ(asset->name, QStringLiteral("scan.png"));
  EXPECT_EQ(original->type, QStringLiteral("image/png"));
  EXPECT_EQ(original->size, png.size());
}

TEST_F(ImportPipelineTest, AnEInvoiceXmlBecomesItsRenderedPdfWithTheXmlAsOriginal) {
  // The macro is joined to the literal by the compiler, so the build must define it as a quoted
  // string.
  QFile fixture(QStringLiteral(QUILLDESK_SHARED_FIXTURES "/einvoice/01.01a-INVOICE_ubl.xml"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray xml = fixture.readAll();
  const QString path = write(QStringLiteral("invoice.xml"), xml);
  ASSERT_TRUE(importAndWait({path}));
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  const DocumentSchema& doc = *docs.front();
  EXPECT_EQ(qyTagsAsCommaSeparatedString(doc), QStringLiteral("e-invoice"));
  // Only the presence of an amount is checked, not its value, which depends on the shared fixture.
  EXPECT_TRUE(doc.qyGross().has_value());
  const std::optional<AssetInfo> asset = assetInfoFromAssetUrl(doc.text(QStringLiteral("asset")));
  const std::optional<AssetInfo> original = assetInfoFromAssetUrl(doc.text(QStringLiteral("assetOriginal")));
  ASSERT_TRUE(asset && original);
  EXPECT_EQ(asset->type, QStringLiteral("application/pdf"));
  EXPECT_EQ(original->size, xml.size());
  // Looks for "xml" within the type, so both application/xml and text/xml pass.
  EXPECT_TRUE(original->type.contains(QStringLiteral("xml")));
}

TEST_F(ImportPipelineTest, ACancelledImportLeavesNothing) {
  // Holds the queue so that the import is waiting, not running or already done, when it is
  // cancelled.
  import_->importQueue().suspend();
  auto session = std::make_shared<VXImportSession>();
  bool completed = false;
  import_->importFiles({write(QStringLiteral("invoice.pdf"), invoicePdf())}, session, [&] { completed = true; });
  // Atomic because the stop may report from another thread while the main thread polls the flag.
  std::atomic<bool> drained = false;
  import_->stopAllWithCompletionBlock([&drained] { drained = true; });
  // Undoes the suspension, so that the cancelled import can leave the queue and the stop can
  // report.
  import_->kickOffImports();
  ASSERT_TRUE(QTest::qWaitFor([&] { return drained.load(); }, 60000));
  // Gives a completion that is still on its way to the main thread time to arrive; checked at
  // once, the flag could be false merely because it was early.
  QTest::qWait(50);
  // The batch's completion was stopped with it.
  EXPECT_FALSE(completed);
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(session->importCount(), 0);
  EXPECT_TRUE(session->errorMessages().isEmpty());
}

TEST_F(ImportPipelineTest, EachImportedDocumentIsAnnounced) {
  QList<ValueObject> announced;
  // Delivery on the main thread means that announced is changed and read on one thread and needs
  // no lock. It also means that notifications arrive only while the event loop runs.
  const auto observer = NotificationCenter::defaultCenter().addObserver(
      kDidImportItemNotification, nullptr, [&](const Notification& note) { announced.append(note.userInfo); },
      NotificationCenter::Delivery::MainThread);
  // Supplier and number differ, so the second file is not taken for a duplicate of the first.
  ASSERT_TRUE(importAndWait({write(QStringLiteral("a.pdf"), invoicePdf(QStringLiteral("First Supplier Ltd"), 1)),
                             write(QStringLiteral("b.pdf"), invoicePdf(QStringLiteral("Second Supplier Ltd"), 2))}));
  // Runs the event loop a little longer for notifications still queued when the batch completed.
  QTest::qWait(50);
  NotificationCenter::defaultCenter().removeObserver(observer);
  ASSERT_EQ(announced.size(), 2);
  for (const ValueObject& info : announced) {
    EXPECT_TRUE(info.count(QStringLiteral("docID")));
    EXPECT_TRUE(info.at(QStringLiteral("docUID")).isString());
  }
}

TEST_F(ImportPipelineTest, AnUnsupportedFileSaysSo) {
  // The bytes start like a zip archive, a kind the import does not take.
  const QString zip = write(QStringLiteral("archive.zip"), QByteArray::fromHex("504b0304") + QByteArray(40, '\0'));
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({zip}, session));
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(session->errorMessages(), QStringList{QStringLiteral("archive.zip: Unsupported file type")});
}

TEST_F(ImportPipelineTest, DeleteAfterImportKeepsFilesThatFailed) {
  auto session = std::make_shared<VXImportSession>();
  session->setDeleteAfterImport(true);
  const QString empty = write(QStringLiteral("empty.pdf"), QByteArray());
  ASSERT_TRUE(importAndWait({empty}, session));
  // Leaves time for a deletion that follows the batch's completion; without the wait the file
  // could still exist only because its removal had not begun.
  QTest::qWait(2500);
  EXPECT_TRUE(QFile::exists(empty));
}

}  // namespace
}  // namespace qd::test
