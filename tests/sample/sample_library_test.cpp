/*
 * Checks sample libraries from the generated records to the finished PDFs. generateFakeData writes
 * a package holding the records and a marker file with the script's answer; opening the package
 * makes a PDF for each entry of the answer's "pdf" list and then deletes the marker. Several tests
 * step in between these two stages, by editing the answer, closing early or putting the marker
 * back, and then count documents, PDFs and asset files. Others compare seeds, check the script's
 * sums directly or run the program as a separate process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <set>

#include "foundation/json.h"
#include "import/js/javascript_fake_api.h"
#include "import/sample/sample_library.h"
#include "import/sample/sample_pdfs.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "model/schema_classes.h"
#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "platform/kit/log.h"
#include "platform/store/context_operations.h"
#include "sample_library.h"
#include "test_files.h"
#include "sync/pretty_json.h"
#include "sync/transaction.h"

namespace qd::testing {
namespace {

// Warnings and errors logged while it lives.
class Complaints {
 public:
  // The handler holds its own shared pointers to the list and the mutex, so neither depends on
  // this object's lifetime. Lower levels are more severe: whatever lies above kLogWarning is
  // dropped.
  Complaints()
      : lines_(std::make_shared<std::vector<QString>>()),
        handler_(LumoLog::shared().addHandler([lines = lines_, mutex = mutex_](const LogLine& line) {
          if (line.level > kLogWarning) return;
          std::lock_guard lock(*mutex);
          lines->push_back(line.message);
        })) {}
  ~Complaints() { LumoLog::shared().removeHandler(handler_); }
  // Takes the mutex because log lines may arrive from another thread while the list is read.
  QStringList matching(const QString& part) const {
    std::lock_guard lock(*mutex_);
    QStringList found;
    for (const QString& line : *lines_)
      if (line.contains(part)) found << line;
    return found;
  }

 private:
  // Members are initialized in the order of declaration, and handler_ captures the other two, so
  // it has to stay last.
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<QString>> lines_;
  int handler_;
};

QString pathIn(const QUrl& package, const QString& name) { return QDir(package.toLocalFile()).filePath(name); }

// The trailing slash marks the URL as a folder, which is what a package is.
QUrl packageIn(const QTemporaryDir& folder, const QString& name = QStringLiteral("S.quilldesk")) {
  return QUrl::fromLocalFile(folder.filePath(name) + QLatin1Char('/'));
}

// Seed and reference date are fixed, so that two calls with the same count describe the same
// library. Tests that need a difference change one option afterwards.
SampleLibraryOptions small(int64_t count) {
  SampleLibraryOptions options;
  options.count = count;
  options.seed = 3;
  options.referenceDate = QDate(2024, 6, 30);
  return options;
}

// Installs the sync engine before opening. On failure the test is marked failed with the reason
// and null is returned, so callers still assert the result.
std::shared_ptr<VXLedraLibrary> openFilled(const QUrl& url) {
  installLibrarySyncEngine();
  QString failure;
  std::shared_ptr<VXLedraLibrary> library = openFilledSampleLibrary(url, &failure);
  EXPECT_TRUE(library) << failure.toStdString();
  return library;
}

// A failed fetch gives an empty list, the same as a library without documents.
std::vector<std::shared_ptr<DocumentSchema>> documents(VXLedraLibrary& library) {
  std::vector<std::shared_ptr<DocumentSchema>> found;
  if (std::optional<std::vector<RecordPtr>> records = qyFetch(*library.moc(), QString(DocumentSchema::kEntityName), std::nullopt))
    for (const RecordPtr& record : *records) found.push_back(std::dynamic_pointer_cast<DocumentSchema>(record));
  return found;
}

// Counts files at any depth below "assets", and 0 if the folder doesn't exist. Comparing two
// counts shows whether an opening added files.
int assetFiles(const QUrl& package) {
  int count = 0;
  QDirIterator files(pathIn(package, QStringLiteral("assets")), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    files.next();
    ++count;
  }
  return count;
}

// Needs pdftotext on the path; "-" sends the text to standard output. If the tool can't start,
// waitForFinished() returns false and the test fails.
QString pdfText(const QUrl& file) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {file.toLocalFile(), QStringLiteral("-")});
  EXPECT_TRUE(process.waitForFinished(30000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Rewrites the kept answer of the sample-data script.
void editFakeData(const QUrl& package, const std::function<void(ValueObject&)>& edit) {
  // The same QFile is read, closed and opened again for writing. Truncating matters when the
  // edited answer is shorter than the old one, or the old tail would remain behind the new JSON.
  QFile file(pathIn(package, kFakeDataFileName));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::optional<Value> answer = parseJSON(file.readAll());
  file.close();
  ASSERT_TRUE(answer && answer->isObject());
  ValueObject object = answer->toObject();
  edit(object);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(prettyJSONBytes(Value(object)));
}

TEST(SampleLibrary, ASeededLibraryOpensWithEveryDocumentItsPdfAndTheEuro) {
  // Has to exist before the library opens, to catch what is logged during the opening.
  Complaints complaints;
  std::shared_ptr<VXLedraLibrary> library = openSampleLibrary(7);
  ASSERT_TRUE(library);
  EXPECT_EQ(complaints.matching(QStringLiteral("#sync")), QStringList());
  EXPECT_EQ(library->libraryCurrencyCode(), "EUR");
  EXPECT_FALSE(QFile::exists(pathIn(samplePackage(7), kFakeDataFileName)));
  std::vector<std::shared_ptr<DocumentSchema>> docs = documents(*library);
  ASSERT_EQ(docs.size(), 250u);
  for (const std::shared_ptr<DocumentSchema>& doc : docs) {
    std::optional<QString> asset = doc->qyAsset();
    ASSERT_TRUE(asset) << doc->uid().toStdString();
    EXPECT_TRUE(asset->contains(QStringLiteral("/fake.pdf?"))) << asset->toStdString();
    // The document keeps its contact as a uid, which must lead to a record in the same library.
    std::shared_ptr<ContactSchema> contact =
        fetchRecord<ContactSchema>(doc->text(QStringLiteral("contact")), library->moc());
    ASSERT_TRUE(contact) << doc->uid().toStdString();
    std::optional<QUrl> file = doc->qyAssetFileUrl();
    ASSERT_TRUE(file);
    QString contactName = contact->text(QStringLiteral("title")).value_or(QString());
    // Ties the file's content to its record: a PDF attached to the wrong document would name
    // another contact.
    EXPECT_TRUE(pdfText(*file).contains(contactName)) << contactName.toStdString();
  }
  library->close();

  // The second opening finds nothing to make.
  int files = assetFiles(samplePackage(7));
  library = openSampleLibrary(7);
  ASSERT_TRUE(library);
  EXPECT_EQ(assetFiles(samplePackage(7)), files);
  EXPECT_EQ(sampleLibraryCounts(*library).pdfs, 250);
  library->close();
}

TEST(SampleLibrary, TheSameSeedAndDateGiveTheSameRecords) {
  QTemporaryDir folder;
  QUrl first = packageIn(folder, "A.quilldesk"), second = packageIn(folder, "B.quilldesk");
  // generateFakeData returns the failure, if any, so a false result means success.
  ASSERT_FALSE(generateFakeData(first, small(40)));
  ASSERT_FALSE(generateFakeData(second, small(40)));
  // Compares the decoded changes of a transaction file, not its path or raw bytes. The lambda
  // returns a value, so it can only use EXPECT; an unreadable file gives a null Value.
  auto records = [](const QUrl& package) {
    QDirIterator files(pathIn(package, QStringLiteral("transactions")), {"*.dat"}, QDir::Files,
                       QDirIterator::Subdirectories);
    EXPECT_TRUE(files.hasNext());
    std::optional<DecodedTransaction> decoded = decodeTransaction(readBytes(files.next()));
    EXPECT_TRUE(decoded);
    return decoded ? Value(decoded->changes) : Value();
  };
  EXPECT_EQ(records(first), records(second));
  EXPECT_EQ(readBytes(pathIn(first, kFakeDataFileName)), readBytes(pathIn(second, kFakeDataFileName)));
  SampleLibraryOptions other = small(40);
  other.seed = 4;
  QUrl third = packageIn(folder, "C.quilldesk");
  ASSERT_FALSE(generateFakeData(third, other));
  EXPECT_NE(records(first), records(third));
}

TEST(SampleLibrary, TheScriptsRecordsAddUpAndNameWhatExists) {
  struct Case {
    QLocale locale;
    QString receipt;
  };
  // The locale decides the language of the titles, so each case brings the word its receipts start
  // with.
  for (const Case& c : {Case{QLocale(QLocale::German), "Beleg"}, Case{QLocale(QLocale::English), "Receipt"}}) {
    JavascriptFakeAPI script;
    script.setLocale(c.locale);
    std::optional<Value> answer = script.generateFakeData(250, 11, QDate(2024, 6, 30));
    ASSERT_TRUE(answer);
    std::set<QString> uids, contacts;
    int documents = 0, receipts = 0;
    for (const Value& item : (*answer)["items"].toArray()) {
      QString uid = item["_id"].toString();
      EXPECT_EQ(uid.size(), 26);
      EXPECT_TRUE(uids.insert(uid).second) << "uid twice: " << uid.toStdString();
      EXPECT_EQ(item["_v"], Value(int64_t(1)));
      if (item["_type"].toString() == "contact") contacts.insert(uid);
      if (item["_type"].toString() != "doc") continue;
      ++documents;
      if (item["title"].toString().startsWith(c.receipt)) ++receipts;
      // The set fills while the items are walked, so a contact must come before the documents that
      // name it.
      EXPECT_TRUE(contacts.count(item["contact"].toString()));
      // Dates are integers of the form yyyymmdd, so comparing numbers compares days. The range is
      // the two years up to the reference date, both ends included.
      int64_t day = *item["date"].asInt();
      EXPECT_GE(day, 20220630);
      EXPECT_LE(day, 20240630);
      // The amounts per rate must add up exactly to the tax. With 1.90 at 19 and 0.70 at 7 the tax
      // has to be 2.60, and a net total of 20.00 then needs a gross of 22.60.
      Decimal lines;
      for (const auto& [rate, amount] : item["taxDetails"].toObject()) {
        EXPECT_TRUE(rate == "19" || rate == "7") << rate.toStdString();
        lines = lines + *amount.asDecimal();
      }
      EXPECT_EQ(lines, *item["tax"].asDecimal());
      const Value* invoice = nullptr;
      for (const Value& entry : (*answer)["pdf"].toArray())
        if (entry["id"].toString() == uid) invoice = &entry;
      ASSERT_TRUE(invoice);
      EXPECT_EQ(*(*invoice)["totals"]["net"].asDecimal() + *item["tax"].asDecimal(), *item["gross"].asDecimal());
    }
    EXPECT_EQ(documents, 250);
    EXPECT_GT(receipts, 50);
    EXPECT_GE(contacts.size(), 18u);
    EXPECT_EQ((*answer)["pdf"].size(), 250u);
  }
}

TEST(SampleLibrary, AnEmptyPdfListDeletesTheMarker) {
  QTemporaryDir folder;
  QUrl package = packageIn(folder);
  ASSERT_FALSE(generateFakeData(package, small(3)));
  // Only the PDF list is emptied; the records were already written to the package, so all three
  // documents still appear.
  editFakeData(package, [](ValueObject& answer) { answer["pdf"] = Value(ValueArray{}); });
  std::shared_ptr<VXLedraLibrary> library = openFilled(package);
  ASSERT_TRUE(library);
  EXPECT_FALSE(QFile::exists(pathIn(package, kFakeDataFileName)));
  EXPECT_EQ(sampleLibraryCounts(*library).documents, 3);
  EXPECT_EQ(sampleLibraryCounts(*library).pdfs, 0);
  library->close();
}

TEST(SampleLibrary, AnEntryNamingNoDocumentLeavesOnlyItsDocumentWithoutPdf) {
  QTemporaryDir folder;
  QUrl package = packageIn(folder);
  ASSERT_FALSE(generateFakeData(package, small(3)));
  QString orphan;
  editFakeData(package, [&](ValueObject& answer) {
    ValueArray entries = answer["pdf"].toArray();
    // The uid is read before the entry is overwritten, since it identifies the document that now
    // has no entry.
    orphan = entries[0]["id"].toString();
    entries[0].insert("id", Value(QStringLiteral("no-such-document")));
    answer["pdf"] = Value(entries);
  });
  std::shared_ptr<VXLedraLibrary> library = openFilled(package);
  ASSERT_TRUE(library);
  EXPECT_FALSE(QFile::exists(pathIn(package, kFakeDataFileName)));
  // The two other documents must still get their PDFs, and the unknown id must not keep the marker
  // alive.
  for (const std::shared_ptr<DocumentSchema>& doc : documents(*library))
    EXPECT_EQ(doc->qyAsset().has_value(), doc->uid() != orphan) << doc->uid().toStdString();
  library->close();
}

TEST(SampleLibrary, ALibraryClosedBeforeItsPdfsGetsThemAtTheNextOpening) {
  QTemporaryDir folder;
  QUrl package = packageIn(folder);
  ASSERT_FALSE(generateFakeData(package, small(5)));
  installLibrarySyncEngine();
  // Registered here because this opening doesn't go through openFilled.
  SamplePdfMaker::registerWithLibraries();
  {
    // Opened and closed before the import queue ever ran.
    std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
    ASSERT_FALSE(library->read(package));
    library->close();
  }
  // The marker is what lets the next opening know that PDFs are still due, so closing early must
  // leave it in place.
  EXPECT_TRUE(QFile::exists(pathIn(package, kFakeDataFileName)));
  EXPECT_EQ(assetFiles(package), 0);
  std::shared_ptr<VXLedraLibrary> library = openFilled(package);
  ASSERT_TRUE(library);
  EXPECT_EQ(sampleLibraryCounts(*library).pdfs, 5);
  EXPECT_FALSE(QFile::exists(pathIn(package, kFakeDataFileName)));
  library->close();
}

TEST(SampleLibrary, DocumentsThatHaveAFileKeepIt) {
  QTemporaryDir folder;
  QUrl package = packageIn(folder);
  ASSERT_FALSE(generateFakeData(package, small(3)));
  // Saved before the first opening, which deletes the file.
  QByteArray marker = readBytes(pathIn(package, kFakeDataFileName));
  std::shared_ptr<VXLedraLibrary> library = openFilled(package);
  ASSERT_TRUE(library);
  library->close();
  int files = assetFiles(package);
  EXPECT_EQ(files, 3);
  // The marker back, as if a quit had come before it was deleted.
  QFile restored(pathIn(package, kFakeDataFileName));
  ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
  restored.write(marker);
  restored.close();
  library = openFilled(package);
  ASSERT_TRUE(library);
  // The restored marker lists all three documents again, but each has its file, so the count stays
  // at 3 and the marker is deleted once more.
  EXPECT_EQ(assetFiles(package), files);
  EXPECT_EQ(sampleLibraryCounts(*library).pdfs, 3);
  EXPECT_FALSE(QFile::exists(pathIn(package, kFakeDataFileName)));
  library->close();
}

TEST(SampleLibrary, OnlyANewOrEmptyPlaceIsWritten) {
  QTemporaryDir folder;
  QDir(folder.path()).mkpath("Taken.quilldesk");
  QFile kept(folder.filePath("Taken.quilldesk/letter.txt"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("mine");
  kept.close();
  QFile plain(folder.filePath("File.quilldesk"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // A folder with foreign content is refused, and the listing below shows that nothing was added
  // or removed. A plain file at the path is refused too, while an existing empty folder is
  // accepted.
  EXPECT_TRUE(generateFakeData(packageIn(folder, "Taken.quilldesk"), small(3)));
  EXPECT_EQ(QDir(folder.filePath("Taken.quilldesk")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"letter.txt"});
  EXPECT_TRUE(generateFakeData(packageIn(folder, "File.quilldesk"), small(3)));
  QDir(folder.path()).mkpath("Empty.quilldesk");
  EXPECT_FALSE(generateFakeData(packageIn(folder, "Empty.quilldesk"), small(3)));
  EXPECT_TRUE(QFile::exists(folder.filePath("Empty.quilldesk/fake.json")));
}

TEST(SampleLibrary, TheCommandWritesTheLibraryAndItsPdfs) {
  QTemporaryDir folder;
  const QString package = folder.filePath("S.quilldesk");
  // Runs the built program and returns its exit code and standard output. The offscreen platform
  // lets it run without a display.
  auto run = [](const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLDESK_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()));
  };
  auto [code, out] = run({"--generate-sample", package, "--seed", "7", "--reference-date", "2024-06-30"});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "250 documents, 250 PDFs\n");
  auto [openCode, state] = run({"--open", package, "--dump-state", "--quit"});
  EXPECT_EQ(openCode, 0);
  EXPECT_TRUE(state.contains("currency: EUR\n")) << state.toStdString();
  EXPECT_TRUE(state.contains("documents: 250\n")) << state.toStdString();
  // The package from the first run now has content, so a second run must fail and print nothing to
  // standard output.
  auto [again, nothing] = run({"--generate-sample", package});
  EXPECT_NE(again, 0);
  EXPECT_EQ(nothing, "");
  // The date isn't in the year-month-day form used above. The exit code is 2, and the package
  // folder must not have been created.
  auto [wrong, none] = run({"--generate-sample", folder.filePath("T.quilldesk"), "--reference-date", "30.06.2024"});
  EXPECT_EQ(wrong, 2);
  EXPECT_FALSE(QFile::exists(folder.filePath("T.quilldesk")));
}

}  // namespace
}  // namespace qd::testing
