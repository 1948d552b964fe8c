// Document JSON through the import: JSON files in a batch, the scripting command's JSON,
// duplicates by id, and input that is no JSON.

#include "import_library_fixture.h"

#include "foundation/json.h"
#include "foundation/uid.h"
#include "import/commands/scripting_commands.h"
#include "import/module/json_document_import.h"
#include "library/library_sync_engine.h"
#include "sync/sync_data_observer.h"
#include "model/record_lookup.h"
#include "platform/kit/log.h"

#include <QDir>
#include <QMutex>

#include <functional>

namespace qd::test {
namespace {

class JSONImportTest : public ImportLibraryTest {
 protected:
  std::shared_ptr<DocumentSchema> byUid(const QString& uid) { return fetchRecord<DocumentSchema>(uid, library_->moc()); }
};

const QByteArray kTwoDocuments = R"([
  {"id": "00000000000000000000000d01", "title": "Paper", "amountsOriginal": {"currency": "EUR", "gross": "11.90"},
   "contact": {"title": "ACME"}, "tags": [{"title": "Q1"}]},
  [{"id": "00000000000000000000000d02", "title": "Toner", "isConfirmed": true}]
])";

TEST_F(JSONImportTest, AJsonFileImportsEachDocumentObjectWithItsId) {
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({write(QStringLiteral("export.json"), kTwoDocuments)}, session));
  ASSERT_EQ(documents().size(), 2u);
  const auto paper = byUid(QStringLiteral("00000000000000000000000d01"));
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->title(), "Paper");
  EXPECT_EQ(paper->decimal(QStringLiteral("gross")), Decimal::fromString(u"11.9"));
  EXPECT_EQ(paper->qyContactTitle(), "ACME");
  EXPECT_EQ(paper->date(QStringLiteral("importGroupDate")), session->date());
  ASSERT_TRUE(byUid(QStringLiteral("00000000000000000000000d02")));
  EXPECT_TRUE(byUid(QStringLiteral("00000000000000000000000d02"))->flag(QStringLiteral("confirmed")));
  EXPECT_EQ(session->importCount(), 2) << "each stored object counts, so a command can say how many";
  EXPECT_TRUE(alerts_.isEmpty());
}

TEST_F(JSONImportTest, AnObjectWhoseIdIsADocumentAlreadyImportsNothing) {
  ASSERT_TRUE(importAndWait({write(QStringLiteral("a.json"), kTwoDocuments)}));
  byUid(QStringLiteral("00000000000000000000000d01"))->setValue(QStringLiteral("title"), QStringLiteral("Edited"));
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  ASSERT_TRUE(importAndWait({write(QStringLiteral("b.json"), kTwoDocuments)}));
  EXPECT_EQ(documents().size(), 2u);
  EXPECT_EQ(byUid(QStringLiteral("00000000000000000000000d01"))->title(), "Edited");
}

// A uid names one record: an id that is no uid of ours, or the uid of a deleted document,
// gives the import a fresh uid; the tombstone stays a tombstone.
TEST_F(JSONImportTest, IdsThatAreNoUidOrAreADeletedDocumentsGetAFreshUid) {
  ASSERT_TRUE(importAndWait({write(QStringLiteral("a.json"), kTwoDocuments)}));
  const auto deleted = byUid(QStringLiteral("00000000000000000000000d01"));
  deleted->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(*library_->moc()));
  ASSERT_TRUE(importAndWait({write(QStringLiteral("b.json"), R"([
    {"id": "00000000000000000000000d01", "title": "Again"}, {"id": "", "title": "Empty id"},
    {"id": 42, "title": "Number id"}, {"id": "not-one-of-ours", "title": "Foreign id"}])")}));
  QStringList titles;
  for (const auto& document : documents()) {
    EXPECT_TRUE(isUid(document->uid())) << document->uid().toStdString();
    if (!document->qyIsDeleted()) titles << document->title();
  }
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"Again", "Empty id", "Foreign id", "Number id", "Toner"}));
  EXPECT_EQ(qyCount(*library_->moc(), DocumentSchema::kEntityName,
                    Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal,
                                       QStringLiteral("00000000000000000000000d01"))),
            1);
}

TEST_F(JSONImportTest, AFileThatIsNoJsonFailsClearlyAndStoresNothing) {
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({write(QStringLiteral("broken.json"), R"([{"id": "x", "title": "cut off)")}, session));
  EXPECT_TRUE(documents().empty());
  ASSERT_EQ(session->errorMessages().size(), 1);
  EXPECT_TRUE(session->errorMessages().front().startsWith(QStringLiteral("broken.json: The file could not be read as JSON")))
      << session->errorMessages().front().toStdString();
  ASSERT_EQ(alerts_.size(), 1);
  EXPECT_TRUE(alerts_.front().contains(QStringLiteral("broken.json")));
}

TEST_F(JSONImportTest, AWatchedFolderIgnoresJsonFiles) {
  auto session = std::make_shared<VXImportSession>();
  session->setSourceID(ObjectId());
  importAndWait({write(QStringLiteral("export.json"), kTwoDocuments)}, session);
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(session->errorMessages().isEmpty());
}

// Files a document object names are stored in the library and synced to every device: only
// files inside a library package's files folder are read.
TEST_F(JSONImportTest, AssetFilesAreReadOnlyFromTheFilesOfALibrary) {
  const QUrl other = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Other.quilldesk")));
  StateCreate defaults;
  ASSERT_FALSE(createLibraryPackage(other, defaults.currency(), defaults.taxRates()));
  const QDir dir(dir_.path());
  for (const char* folder : {"Other.quilldesk/assets/c1", "L.quilldesk/assets/c2", "Fake/assets"})
    ASSERT_TRUE(dir.mkpath(QString::fromLatin1(folder)));
  const QByteArray pdf = "%PDF-1.4 a stored file";
  const QString secret = write(QStringLiteral("secret.txt"), "the user's own file");
  ASSERT_TRUE(QFile::link(secret, dir_.filePath(QStringLiteral("Other.quilldesk/assets/c1/link.pdf"))));
  ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("Other.quilldesk/assets/c1")),
                          dir_.filePath(QStringLiteral("Shortcut"))));
  const struct {
    QString path;
    bool read;
  } cases[] = {
      {write(QStringLiteral("Other.quilldesk/assets/c1/0.pdf"), pdf), true},
      {write(QStringLiteral("L.quilldesk/assets/c2/0.pdf"), pdf + " of this library"), true},
      {dir_.filePath(QStringLiteral("Shortcut/0.pdf")), true},  // a link to the files, read there
      {secret, false},
      {dir_.filePath(QStringLiteral("Other.quilldesk/assets/c1/link.pdf")), false},
      {dir_.filePath(QStringLiteral("Other.quilldesk/assets/c1/../../../secret.txt")), false},
      {write(QStringLiteral("Fake/assets/0.pdf"), pdf), false},  // no library around it
      {write(QStringLiteral("Other.quilldesk/info.pdf"), pdf), false},
  };
  std::vector<QString> lines;
  const int handler = LumoLog::shared().addHandler([&lines](const LogLine& line) {
    if (line.message.contains(QStringLiteral("from outside the files of a library"))) lines.push_back(line.message);
  });
  int refused = 0;
  for (const auto& c : cases) {
    auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*library_->moc());
    document->fromJSONObject(Value{{"asset", Value{{"url", QUrl::fromLocalFile(c.path).toString()}}}});
    EXPECT_EQ(document->qyAsset().has_value(), c.read) << c.path.toStdString();
    if (!c.read) ++refused;
  }
  LumoLog::shared().removeHandler(handler);
  EXPECT_EQ(static_cast<int>(lines.size()), refused) << "each refusal says why";
}

// Objects of one import given as JSON text, the first `count` of them numbered titles, with
// the ids given by `idAt` (none where it answers an empty text).
QByteArray numberedObjects(size_t count, const std::function<QString(size_t)>& idAt) {
  ValueArray objects;
  for (size_t i = 0; i < count; ++i) {
    Value object{{"title", Value(QStringLiteral("Receipt %1").arg(i))}};
    if (const QString id = idAt(i); !id.isEmpty()) object.insert(QStringLiteral("id"), Value(id));
    objects.push_back(std::move(object));
  }
  return stableJSONBytes(Value(std::move(objects)));
}

// The library with its sync observer, which writes the change files.
class JSONImportSyncTest : public JSONImportTest {
 protected:
  void SetUp() override {
    installLibrarySyncEngine();
    JSONImportTest::SetUp();
  }
};

// An import of many objects wrote one change file (and made one store transaction) per
// document; now a batch of them shares one.
TEST_F(JSONImportSyncTest, ManyObjectsAreStoredInOneChangeFilePerBatch) {
  constexpr size_t kBatch = JSONDocumentImportOperation::kBatchSize;
  SyncDataObserverCRDT* sync = syncEngineOf(library_->syncObserver());
  ASSERT_TRUE(sync);
  const int64_t firstFile = sync->changeLog().status().localIndex;
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({write(QStringLiteral("many.json"), numberedObjects(2 * kBatch + 1, [](size_t) { return QString(); }))},
                            session));
  sync->changeLog().drain();
  EXPECT_EQ(session->importCount(), static_cast<int64_t>(2 * kBatch + 1));
  EXPECT_EQ(documents().size(), 2 * kBatch + 1);
  EXPECT_EQ(sync->changeLog().status().localIndex - firstFile, 3) << "three batches, three change files";
}

// Batches run side by side: an id met again, in the same batch or a later one, is the
// duplicate of the first, whichever batch stores first.
TEST_F(JSONImportTest, AnIdMetTwiceInOneImportMakesOneDocument) {
  constexpr size_t kBatch = JSONDocumentImportOperation::kBatchSize;
  const QString repeated = QStringLiteral("00000000000000000000000d07");
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({write(QStringLiteral("twice.json"), numberedObjects(kBatch + 3, [&](size_t i) {
                               return i == 0 || i == 1 || i == kBatch + 2 ? repeated : QString();
                             }))},
                            session));
  EXPECT_EQ(documents().size(), kBatch + 1);
  EXPECT_EQ(session->importCount(), static_cast<int64_t>(kBatch + 1));
  EXPECT_EQ(session->duplicateMessages().size(), 2);
  ASSERT_TRUE(byUid(repeated));
  EXPECT_EQ(byUid(repeated)->title(), "Receipt 0");
}

// "gross": "12,50" imported the document without its gross and said nothing. Now each value
// left out is a warning naming the document and the key, never the value, and the session
// counts such documents; past the first twenty documents the lines go to the log file only.
TEST_F(JSONImportTest, ValuesOfTheWrongFormAreWarnedByDocumentAndKeyAndCounted) {
  constexpr int kWrong = 22;
  ValueArray objects{Value{{"title", "Fine"}, {"amountsOriginal", Value{{"gross", "12.5"}}}}};
  for (int i = 0; i < kWrong; ++i) {
    Value object{{"id", QStringLiteral("%1").arg(i, 26, 10, QLatin1Char('0'))},
                 {"amountsOriginal", Value{{"gross", "12,50"}}}};
    if (i == 0) object.insert(QStringLiteral("date"), Value("15.03.2024"));
    objects.push_back(std::move(object));
  }
  QMutex mutex;
  QStringList logWarnings;
  QStringList logged;
  const int handler = LumoLog::shared().addHandler([&](const LogLine& line) {
    QMutexLocker lock(&mutex);
    (line.level <= kLogWarning ? logWarnings : logged) << line.message;
  });
  auto session = std::make_shared<VXImportSession>();
  const bool imported = importAndWait({write(QStringLiteral("wrong.json"), stableJSONBytes(Value(objects)))}, session);
  LumoLog::shared().removeHandler(handler);
  ASSERT_TRUE(imported);
  EXPECT_EQ(session->importCount(), kWrong + 1) << "the documents still come in";
  EXPECT_EQ(session->documentsWithValuesLeftOut(), kWrong);
  EXPECT_TRUE(session->errorMessages().isEmpty());

  // The session tells its user; the log file keeps every line, none of them as a warning of
  // its own (a command would say each twice on stderr).
  const QStringList warnings = session->warningMessages();
  const QString first = QStringLiteral("Document 2 of the import (uid 00000000000000000000000000) came in without its ");
  EXPECT_EQ(warnings.filter(first + QStringLiteral("\"amountsOriginal.gross\"")).size(), 1) << warnings.join('\n').toStdString();
  EXPECT_EQ(warnings.filter(first + QStringLiteral("\"date\"")).size(), 1);
  EXPECT_EQ(warnings.filter(QStringLiteral("Document 1 of")).size(), 0);
  EXPECT_EQ(warnings.filter(QStringLiteral("came in without its")).size(), 21) << "twenty documents, one with two";
  EXPECT_EQ(warnings.filter(QStringLiteral("More documents of the import came in without")).size(), 1);
  QMutexLocker lock(&mutex);
  EXPECT_EQ(logWarnings.filter(QStringLiteral("came in without")), QStringList());
  EXPECT_EQ(logged.filter(QStringLiteral("came in without its")).size(), kWrong + 1) << "all of them, one with two";
  for (const QString& line : warnings + logged) {
    EXPECT_FALSE(line.contains(QStringLiteral("12,50"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("15.03.2024"))) << line.toStdString();
  }
  EXPECT_FALSE(byUid(QStringLiteral("00000000000000000000000000"))->decimal(QStringLiteral("gross")));
}

TEST_F(JSONImportTest, ValuesThatAreNoDocumentObjectsQueueNothing) {
  import_->addImportWithJSON(Value(QStringLiteral("text")), nullptr);
  import_->addImportWithJSON(Value(ValueArray{Value(1), Value::null()}), nullptr);
  import_->importQueue().waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(documents().empty());
}

}  // namespace
}  // namespace qd::test
