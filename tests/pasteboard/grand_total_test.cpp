// Invoices of GrandTotal: records from its clipboard type and its export files.

#include "pasteboard_fixture.h"

#include "import/pasteboard/grand_total_import.h"
#include "import/pasteboard/pasteboard_reader.h"
#include "import/pasteboard/pasteboard_types.h"
#include "library/property_list.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "loopback_server.h"
#include "program_run.h"
#include "text_pdf.h"

#include <QDir>
#include <QTimeZone>

namespace qd::test {
namespace {

// A dictionary with a single key. Nested calls build the deeper shapes of a record, such as
// customFields holding tags, or einvoices holding files that hold content.
Value entry(const QString& key, Value value) { return Value(ValueObject{{key, std::move(value)}}); }

TEST(GrandTotalVersion, VersionsBelowTheMinimumAreNamedInTheMessage) {
  // The version is compared as a number, not as text, and the message prints that number with six
  // decimals: "4.2" comes back as 4.200000.
  EXPECT_EQ(grandTotalVersionProblem(QStringLiteral("4.2")),
            QStringLiteral("Cannot import from GrandTotal, because the version 4.200000 is not supported. Please update GrandTotal."));
  EXPECT_FALSE(grandTotalVersionProblem(QStringLiteral("4.3")));
  // Only a numeric comparison accepts this one: as text, "10" would sort before "4.3" because 1
  // comes before 4.
  EXPECT_FALSE(grandTotalVersionProblem(QStringLiteral("10")));
  // What follows the leading number must not make the version unreadable, so a patch level and a
  // build note are accepted.
  EXPECT_FALSE(grandTotalVersionProblem(QStringLiteral("4.3.1 (build 7)")));
  // A text that doesn't start with a number is reported as a problem instead of being let through.
  EXPECT_TRUE(grandTotalVersionProblem(QStringLiteral("beta")));
  // The result depends on the machine that runs the test: this message is expected where the app
  // can't be found.
  EXPECT_EQ(canGetGrandTotalInvoices(), QStringLiteral("Cannot import from GrandTotal, because the app was not found"));
}

class GrandTotalTest : public PasteboardTest {
 protected:
  // The record that the tests vary. The uid is also part of the name, so "gt-1" is titled "Invoice
  // gt-1". The tags text has stray spaces and an empty part on purpose, to show the clean-up. Of
  // the two taxes, only the first has both an amount and a rate; the second must not count.
  Value record(const QString& uid, const QString& gross, const QString& pdfPath) {
    return Value{{QStringLiteral("uid"), uid},
                 {QStringLiteral("name"), QStringLiteral("Invoice ") + uid},
                 {QStringLiteral("notes"), QStringLiteral("Thanks")},
                 {QStringLiteral("url"), QUrl::fromLocalFile(pdfPath).toString()},
                 {QStringLiteral("clientName"), QStringLiteral("Client Corp")},
                 {QStringLiteral("customFields"), entry(QStringLiteral("tags"), QStringLiteral(" a , , b "))},
                 {QStringLiteral("grossAsString"), gross},
                 {QStringLiteral("currency"), QStringLiteral("EUR")},
                 {QStringLiteral("dateSent"), QDateTime(QDate(2024, 3, 1), QTime(11, 0), QTimeZone::utc())},
                 {QStringLiteral("taxes"),
                  Value(ValueArray{Value{{QStringLiteral("taxAsString"), QStringLiteral("19.00")},
                                         {QStringLiteral("rateAsString"), QStringLiteral("19")}},
                                   entry(QStringLiteral("taxAsString"), QStringLiteral("5.00"))})}};
  }

  // Runs one whole import and returns when the import queue is empty, so a test can check the
  // documents on the next line. A second call with the same uid meets what the first call stored.
  void importRecords(const Value& records) {
    importFromGrandTotal(*import_, records);
    waitForImports(*import_);
  }

  // The uid of the record is used unchanged as the uid of the document. That is how a later import
  // finds the document of an earlier one.
  std::shared_ptr<DocumentSchema> byUid(const QString& uid) { return fetchRecord<DocumentSchema>(uid, library_->moc()); }
};

TEST_F(GrandTotalTest, AnInvoiceImportedTwiceIsOneDocumentWithTheNewValues) {
  const QByteArray pdf = invoicePdf();
  const QString path = write(QStringLiteral("gt-1.pdf"), pdf);
  Value withXml = record(QStringLiteral("gt-1"), QStringLiteral("119.00"), path);
  // The XML is given to the first import only. It is expected as the original data of the
  // document, while the PDF behind the url stays the asset data.
  withXml.insert(QStringLiteral("einvoices"),
                 entry(QStringLiteral("files"), Value(ValueArray{entry(QStringLiteral("content"), QStringLiteral("<Invoice/>"))})));
  importRecords(Value(ValueArray{withXml}));
  auto document = byUid(QStringLiteral("gt-1"));
  ASSERT_TRUE(document);
  // The record has no key for either of these two values; the import sets them by itself.
  EXPECT_TRUE(document->flag(QStringLiteral("confirmed")));
  EXPECT_TRUE(document->qyIsCredit());
  // The text " a , , b " is split at its commas, the parts are trimmed and the empty one is
  // dropped. The tag GrandTotal is added to the remaining a and b.
  EXPECT_EQ(qyTagsAsCommaSeparatedString(*document), QStringLiteral("a, b, GrandTotal"));
  EXPECT_EQ(document->qyContactTitle(), QStringLiteral("Client Corp"));
  EXPECT_EQ(document->qyAssetData(), pdf);
  EXPECT_EQ(document->qyAssetOriginalData(), QByteArray("<Invoice/>"));
  // Had the second tax been added, the sum would be 24.
  EXPECT_EQ(document->decimal(QStringLiteral("tax")), Decimal::fromString(u"19")) << "the entry with one text is ignored";
  // Checked before the second import, because the list collects the selections of the whole test.
  EXPECT_EQ(selectedNodes_, QStringList{QStringLiteral("filter/recent")});

  // The same uid with another gross, another name and no XML.
  Value again = record(QStringLiteral("gt-1"), QStringLiteral("238.00"), path);
  again.insert(QStringLiteral("name"), QStringLiteral("Renamed"));
  importRecords(Value(ValueArray{again}));
  ASSERT_EQ(documents().size(), 1u);
  document = byUid(QStringLiteral("gt-1"));
  // The archived and deleted invoice in the next test is expected to end with the same code after
  // it was met again.
  EXPECT_EQ(document->value(QStringLiteral("statusCode")).asInt(), 333);
  EXPECT_EQ(document->decimal(QStringLiteral("gross")), Decimal::fromString(u"238"));
  // The second import replaces amounts but not the title: gross goes from 119 to 238, while
  // "Renamed" is dropped.
  EXPECT_EQ(document->title(), QStringLiteral("Invoice gt-1"));
  // Both imports bring the same tags, and each of them must still appear once.
  EXPECT_EQ(qyTagsAsCommaSeparatedString(*document), QStringLiteral("a, b, GrandTotal"));
  EXPECT_EQ(document->qyContactTitle(), QStringLiteral("Client Corp"));
  EXPECT_EQ(document->qyAssetData(), pdf);
}

TEST_F(GrandTotalTest, AnArchivedInvoiceKeepsItsValues) {
  const QString path = write(QStringLiteral("gt-2.pdf"), invoicePdf());
  importRecords(Value(ValueArray{record(QStringLiteral("gt-2"), QStringLiteral("50.00"), path)}));
  // The flag is set and saved between the two imports, so that the second one meets an invoice
  // that is already archived.
  byUid(QStringLiteral("gt-2"))->setValue(QStringLiteral("archived"), true);
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  importRecords(Value(ValueArray{record(QStringLiteral("gt-2"), QStringLiteral("70.00"), path)}));
  // The second record said 70.00; an archived invoice stays at its first gross.
  EXPECT_EQ(byUid(QStringLiteral("gt-2"))->decimal(QStringLiteral("gross")), Decimal::fromString(u"50"));

  // A deleted invoice is met again too, not imported a second time.
  const auto deleted = byUid(QStringLiteral("gt-2"));
  // The checks below go through the pointer fetched before this flag was set, so they don't depend
  // on whether a lookup by uid returns deleted documents.
  deleted->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  importRecords(Value(ValueArray{record(QStringLiteral("gt-2"), QStringLiteral("90.00"), path)}));
  // A new document beside the deleted one would make this two.
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(deleted->value(QStringLiteral("statusCode")).asInt(), 333);
  // The invoice is still archived as well as deleted, so the 90.00 of the third record is not
  // taken over either.
  EXPECT_EQ(deleted->decimal(QStringLiteral("gross")), Decimal::fromString(u"50"));
}

TEST_F(GrandTotalTest, ARecordWithoutItsPdfIsSkippedAndTheOthersImport) {
  // Must exist before the import starts, since it sees only the lines logged during its lifetime.
  LogCapture warnings(kLogWarning);
  const QString path = write(QStringLiteral("gt-3.pdf"), invoicePdf());
  // The two unusable entries, a record whose PDF doesn't exist and a plain text, come before the
  // good one. The good one can therefore import only if the loop goes on after both.
  importRecords(Value(ValueArray{record(QStringLiteral("gone"), QStringLiteral("1"), dir_.filePath(QStringLiteral("none.pdf"))),
                                 Value(QStringLiteral("no record")),
                                 record(QStringLiteral("gt-3"), QStringLiteral("1"), path)}));
  EXPECT_EQ(documents().size(), 1u);
  EXPECT_TRUE(byUid(QStringLiteral("gt-3")));
  // The folder of the missing file differs from run to run, hence the wildcard in the pattern. The
  // text entry must not produce this message, so the count is exactly one.
  EXPECT_EQ(warnings.count(QStringLiteral("^Data at .*none.pdf not found: ")), 1);
}

TEST_F(GrandTotalTest, AnInvoicePdfOnAWebServerIsDownloaded) {
  LoopbackServer server;
  const QByteArray pdf = invoicePdf(QStringLiteral("Web Ltd"), 9);
  server.answer(QStringLiteral("/invoice.pdf"), "application/pdf", pdf);
  // The empty path is only a placeholder; the next line puts the address on the local server in
  // its place.
  Value onServer = record(QStringLiteral("gt-web"), QStringLiteral("5"), QString());
  onServer.insert(QStringLiteral("url"), server.url(QStringLiteral("/invoice.pdf")).toString());
  importRecords(Value(ValueArray{onServer}));
  ASSERT_TRUE(byUid(QStringLiteral("gt-web")));
  // Comparing all bytes shows that the PDF itself is stored, not merely its address.
  EXPECT_EQ(byUid(QStringLiteral("gt-web"))->qyAssetData(), pdf);
}

TEST_F(GrandTotalTest, RecordsOnTheClipboardAreImported) {
  QMimeData data;
  // The clipboard carries the same array of records that the other tests hand over directly, here
  // written as a property list under GrandTotal's own type.
  data.setData(kGrandTotalPasteboardType, writePropertyList(Value(ValueArray{record(
                                              QStringLiteral("gt-4"), QStringLiteral("9.99"),
                                              write(QStringLiteral("gt-4.pdf"), invoicePdf()))})));
  // True means that the data was recognised and taken. The import runs on the queue of the
  // library's import module, so the document can be looked up only after the wait.
  EXPECT_TRUE(readPasteboard(data, library_));
  waitForImports(*import_);
  EXPECT_TRUE(byUid(QStringLiteral("gt-4")));
}

TEST(GrandTotalExport, OnlyAnArrayOfDictionariesIsAnExport) {
  QTemporaryDir dir;
  // Writes the bytes and returns the path. The file object is destroyed when the lambda returns,
  // which flushes and closes the file before the caller reads it.
  const auto file = [&dir](const char* name, const QByteArray& bytes) {
    QFile out(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName();
  };
  // Ten thousand arrays opened inside each other and never closed. A reader that recurses without
  // a limit could exhaust the stack on this input; the expected answer is a plain refusal.
  QByteArray deep;
  for (int i = 0; i < 10000; ++i) deep += "<array>";
  EXPECT_TRUE(grandTotalExportInFile(file("ok.plist", writePropertyList(Value(ValueArray{entry(QStringLiteral("uid"), QStringLiteral("x"))})))));
  // A single record is not enough; the outermost value has to be an array.
  EXPECT_FALSE(grandTotalExportInFile(file("dict.plist", writePropertyList(entry(QStringLiteral("uid"), QStringLiteral("x"))))));
  // One number among the dictionaries is enough to refuse the whole file, rather than just that
  // element.
  EXPECT_FALSE(grandTotalExportInFile(file("mixed.plist", writePropertyList(Value(ValueArray{entry(QStringLiteral("uid"), QStringLiteral("x")), Value(1)})))));
  EXPECT_FALSE(grandTotalExportInFile(file("deep.plist", "<?xml version=\"1.0\"?><plist>" + deep)));
  EXPECT_FALSE(grandTotalExportInFile(file("a.pdf", invoicePdf())));
  // The binary form of a property list is accepted as well as the XML form, and its dates arrive
  // as dates, not as texts.
  const std::optional<Value> binary =
      grandTotalExportInFile(QStringLiteral(QUILLDESK_TEST_DATA "/data/grandtotal-export-binary.plist"));
  ASSERT_TRUE(binary);
  ASSERT_EQ(binary->size(), 2u);
  EXPECT_EQ(binary->at(1)[QStringLiteral("uid")].toString(), QStringLiteral("gt-bin-2"));
  EXPECT_TRUE(binary->at(0)[QStringLiteral("dateSent")].isDate());
}

TEST(GrandTotalShell, AnExportImportedTwiceGivesTwoDocumentsWithTheNewGross) {
  QTemporaryDir dir;
  const QString library = dir.filePath(QStringLiteral("L.quilldesk"));
  // Writes two PDFs and a list of their records, always under the same names. The lambda is called
  // in the arguments of each import run, so the second export overwrites the first one only after
  // the first run has finished.
  const auto exportFile = [&dir](const QString& gross, const QString& title) {
    ValueArray records;
    for (int n : {1, 2}) {
      const QString pdf = dir.filePath(QStringLiteral("invoice-%1.pdf").arg(n));
      QFile out(pdf);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(invoicePdf(QStringLiteral("Client %1").arg(n), n));
      Value record{{QStringLiteral("uid"), QStringLiteral("gt-shell-%1").arg(n)},
                   {QStringLiteral("name"), QStringLiteral("%1 %2").arg(title).arg(n)},
                   {QStringLiteral("url"), QUrl::fromLocalFile(pdf).toString()},
                   {QStringLiteral("clientName"), QStringLiteral("Client %1").arg(n)},
                   {QStringLiteral("customFields"), entry(QStringLiteral("tags"), QStringLiteral("shop"))},
                   {QStringLiteral("grossAsString"), gross},
                   {QStringLiteral("currency"), QStringLiteral("EUR")}};
      // Only the first invoice has XML, so the last check of the test can tell an original that is
      // there from one that is missing.
      if (n == 1)
        record.insert(QStringLiteral("einvoices"),
                      entry(QStringLiteral("files"), Value(ValueArray{entry(QStringLiteral("content"), QStringLiteral("<Invoice/>"))})));
      records.push_back(record);
    }
    QFile out(dir.filePath(QStringLiteral("invoices.plist")));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(writePropertyList(Value(records)));
    return out.fileName();
  };
  // Each step is a run of the program of its own, so the second import can know the first one's
  // documents only from the library on disk.
  ProgramRun first = quilldesk({QStringLiteral("import"), QStringLiteral("--library"), library, exportFile(QStringLiteral("10.00"), QStringLiteral("Invoice"))});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  ProgramRun second = quilldesk({QStringLiteral("import"), QStringLiteral("--library"), library, exportFile(QStringLiteral("12.50"), QStringLiteral("Renamed"))});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  ProgramRun listed = quilldesk({QStringLiteral("export"), QStringLiteral("--library"), library, QStringLiteral("--format"), QStringLiteral("json")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  const std::optional<Value> json = parseJSON(listed.out);
  ASSERT_TRUE(json) << listed.out.toStdString();
  // Takes the documents either from an "items" array or from a bare array at the top.
  const Value& items = (*json)[QStringLiteral("items")].isArray() ? (*json)[QStringLiteral("items")] : *json;
  // Two runs with two records each still give two documents, because the uids repeat.
  ASSERT_EQ(items.size(), 2u) << listed.out.toStdString();
  for (const Value& item : items.toArray()) {
    EXPECT_TRUE(item[QStringLiteral("id")].toString().startsWith(QStringLiteral("gt-shell-")));
    EXPECT_EQ(item[QStringLiteral("isConfirmed")], Value(true));
    EXPECT_EQ(item[QStringLiteral("isCredit")], Value(true));
    // The last character of the id is the invoice number; this works because both numbers have one
    // digit.
    const QString n = item[QStringLiteral("id")].toString().right(1);
    // The title comes from the first run; "Renamed" from the second is not taken over.
    EXPECT_EQ(item[QStringLiteral("title")].toString(), QStringLiteral("Invoice ") + n);
    EXPECT_EQ(item[QStringLiteral("contact")][QStringLiteral("title")].toString(), QStringLiteral("Client ") + n);
    // The gross does come from the second run, and 12.50 is exported without its trailing zero.
    EXPECT_EQ(item[QStringLiteral("amountsOriginal")][QStringLiteral("gross")].toString(), QStringLiteral("12.5"));
    // The tag "shop" from the record and the one added by the import.
    EXPECT_EQ(item[QStringLiteral("tags")].size(), 2u);
    EXPECT_TRUE(item[QStringLiteral("assetUrl")].toString().contains(QStringLiteral("/grandtotal.pdf?")));
    // Compares two truth values: the XML must be there for invoice 1 and must be absent for
    // invoice 2.
    EXPECT_EQ(item[QStringLiteral("assetUrlOriginal")].toString().contains(QStringLiteral("/grandtotal.xml?")), n == QLatin1String("1"));
  }
}

}  // namespace
}  // namespace qd::test
