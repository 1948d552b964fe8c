/*
 * Takes stores through opening, saving, closing and reopening, and checks what the file holds
 * afterwards and which files, models and saves are refused. Most tests write through the fixture's
 * context, save, then reopen, so that what they read comes from the file and not from records
 * still in memory. Where the context cannot show the state itself, a raw SQLite connection or a
 * second context looks at the same file. The two model tests work without a store.
 */
#include "platform/store/sqlite_store.h"
#include "store_fixture.h"

#include <QFile>
#include <QThread>

#include <sqlite3.h>

namespace qd {
namespace {

// False both when nothing is thrown and when the error has another code, so a test passes only on
// this one refusal. An exception of another type is not caught and fails the test by itself.
bool throwsProblemsWithStore(const std::function<void()>& open) {
  try {
    open();
  } catch (const CoreDataError& error) {
    return error.code() == CoreDataError::Code::problemsWithStore;
  }
  return false;
}

TEST_F(StoreTest, ValuesOfEveryTypeReadBackExactlyAfterReopening) {
  RecordPtr document = insertDocument("U1", "Invoice");
  // The 123 milliseconds at the end would be lost if dates were kept in whole seconds.
  QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
  // Twenty digits before the point and ten after it: a double holds about 17, so a detour through
  // floating point would show in the comparison below.
  ASSERT_TRUE(document->setKVOPrimitiveValue("gross", Decimal::parse(u"12345678901234567890.0123456789")));
  ASSERT_TRUE(document->setKVOPrimitiveValue("tax", Decimal::parse(u"-0.07")));
  ASSERT_TRUE(document->setKVOPrimitiveValue("date", date));
  ASSERT_TRUE(document->setKVOPrimitiveValue("star", true));
  ASSERT_TRUE(document->setKVOPrimitiveValue("statusCode", int64_t{333}));
  ASSERT_TRUE(document->setKVOPrimitiveValue("tagsJson", QByteArray("[\"a\"]")));
  ASSERT_TRUE(document->setKVOPrimitiveValue("content", QString("Grüße aus Köln")));
  // The id is kept because the record is released before reopening; it is the only way back to the
  // row.
  ObjectId id = document->objectId();
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  document.reset();
  reopen();

  RecordPtr back = context_->existingObject(id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->primitiveValue("gross"), Value(Decimal::parse(u"12345678901234567890.0123456789")));
  // The kind is checked as well as the value, so that a tax coming back as another kind of number
  // is noticed.
  EXPECT_EQ(back->primitiveValue("tax").kind(), Value::Kind::Decimal);
  EXPECT_EQ(back->primitiveValue("tax"), Value(Decimal::parse(u"-0.07")));
  EXPECT_EQ(back->primitiveValue("date").toDate(), date);
  EXPECT_EQ(back->primitiveValue("star"), Value(true));
  EXPECT_EQ(back->primitiveValue("statusCode"), Value(int64_t{333}));
  EXPECT_EQ(back->primitiveValue("tagsJson"), Value(QByteArray("[\"a\"]")));
  EXPECT_EQ(back->primitiveValue("content"), Value("Grüße aus Köln"));
  // Never set above: a date has no default and reads as missing, unlike the flags and integers of
  // the next test.
  EXPECT_TRUE(back->primitiveValue("paymentDate").isMissing());
  EXPECT_EQ(back->primitiveValue("title"), Value("Invoice"));
}

TEST_F(StoreTest, ScalarAttributesReadAsTheirDefaultWhenNeverSet) {
  RecordPtr settings = context_->insertNewObject("SettingsSchema");
  EXPECT_EQ(settings->primitiveValue("sShowBank"), Value(false));
  EXPECT_EQ(settings->primitiveValue("sFeaturePages"), Value(int64_t{0}));
  // Setting an empty value is accepted and brings back the default 0, not a missing value.
  ASSERT_TRUE(settings->setKVOPrimitiveValue("sFeaturePages", Value()));
  EXPECT_EQ(settings->primitiveValue("sFeaturePages"), Value(int64_t{0}));
  EXPECT_FALSE(settings->setKVOPrimitiveValue("sFeaturePages", int64_t{70000}));  // beyond int16
  // A value of the wrong kind and an unknown key are refused through the return value, as the
  // number out of range is; nothing is thrown.
  EXPECT_FALSE(settings->setKVOPrimitiveValue("sCurrency", int64_t{1}));
  EXPECT_FALSE(settings->setKVOPrimitiveValue("noSuchKey", int64_t{1}));
}

TEST_F(StoreTest, ObjectIdsArePermanentFromInsertionAndNeverReused) {
  RecordPtr first = insertDocument("U1");
  ObjectId id = first->objectId();
  ASSERT_TRUE(id.isValid());
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  EXPECT_EQ(first->objectId(), id);
  // The record has to be saved before it is deleted, so that its row number has really been used
  // in the file.
  context_->deleteObject(first);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  reopen();
  EXPECT_EQ(context_->existingObject(id), nullptr);
  RecordPtr second = insertDocument("U2");
  // The only document is gone by now, and SQLite's plain numbering would start again from the
  // highest row left. A greater row shows that used numbers are remembered across the reopening,
  // so an old id cannot come to name a new record.
  EXPECT_GT(second->objectId().row, id.row);
}

TEST_F(StoreTest, AFileThatIsNoDatabaseIsAProblemWithTheStore) {
  context_.reset();
  QString junk = dir_.filePath("junk.sqlite");
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The content matters: SQLite takes an empty file for a new database, while these bytes lack its
  // header.
  file.write(QByteArray(4096, 'x'));
  file.close();
  EXPECT_TRUE(throwsProblemsWithStore([&] { createManagedObjectContext(junk); }));
  QFile reread(junk);
  ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
  EXPECT_EQ(reread.readAll(), QByteArray(4096, 'x'));  // nothing was written into it
}

TEST_F(StoreTest, ADatabaseOfAnotherProgramIsAProblemWithTheStore) {
  QString foreign = dir_.filePath("foreign.sqlite");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &db), SQLITE_OK);
  // SQLite creates the file only when something is written. With a table in it, this is a valid
  // database, so the refusal must come from what it contains and not from its format.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_TRUE(throwsProblemsWithStore([&] { createManagedObjectContext(foreign); }));
}

TEST_F(StoreTest, AStoreWrittenWithAnotherModelIsAProblemWithTheStore) {
  insertDocument("U1");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  context_.reset();
  QString error;
  // Shares the entity name and uid with the real model but adds an attribute and lacks the others,
  // so a check of entity names alone would not notice the difference.
  auto changed = ObjectModel::fromJson(R"({"entities": [{"name": "DocumentSchema", "attributes": [
      {"name": "uid", "type": "string"}, {"name": "extra", "type": "int64"}]}]})", &error);
  ASSERT_TRUE(changed) << error.toStdString();
  // Goes to the store directly, since this is where a model can be passed in.
  EXPECT_TRUE(throwsProblemsWithStore([&] { SqliteStore::open(path(), changed); }));
  // The store itself is untouched and still opens with its own model.
  reopen();
  EXPECT_EQ(fetchAll("DocumentSchema").size(), 1u);
}

// The scan index of the documents (what the count of the shown documents and the duplicate
// check read) is made with a new store and added to one that lacks it at its opening.
TEST_F(StoreTest, AStoreWithoutItsScanIndexGetsItAtOpening) {
  // Opens and closes its own connection at each call, so it reports the schema as it stands in the
  // file. GLOB is used because an underscore is a literal there, while LIKE would match any
  // character with it.
  const auto indexes = [&] {
    QStringList names;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name GLOB '*_scan_*'", -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
      names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return names;
  };
  // The name is built from the entity and the indexed columns in order. The double underscore is
  // the end of the column deleted_ followed by the separator.
  const QStringList made{"DocumentSchema_scan_deleted__archived_asset_assetOriginal"};
  for (const char* uid : {"A", "B", "C"}) insertDocument(uid);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  EXPECT_EQ(indexes(), made);
  // Closed before the index is dropped, so that the reopening below is the opening that has to add
  // it.
  context_.reset();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP INDEX \"DocumentSchema_scan_deleted__archived_asset_assetOriginal\"", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Without this check a drop that did nothing would let the rest of the test pass for the wrong
  // reason.
  ASSERT_TRUE(indexes().isEmpty());
  reopen();
  EXPECT_EQ(indexes(), made);
  // An index added over existing rows must also follow later changes: of A, B and C, B is
  // archived, which leaves a count of 2.
  for (const RecordPtr& record : fetchAll("DocumentSchema", Predicate::format("uid == 'B'")))
    record->setKVOPrimitiveValue("archived", true);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  FetchRequest visible("DocumentSchema");
  visible.predicate = Predicate::format("deleted_ <> TRUE AND archived <> TRUE");
  EXPECT_EQ(context_->count(visible, nullptr), 2);
}

// The text indexes merge their segments at 16 a level; a store made with SQLite's default
// gets it at an opening, and one that another writer holds just then still opens and gets it later.
TEST_F(StoreTest, TextIndexesOfAnEarlierStoreGetTheirMergeThresholdAtOpening) {
  const char* const kIndexes[] = {"DocumentSchema_search", "DocumentSchema_short"};
  // This connection stays open for the whole test: it reads the settings and also plays the other
  // writer.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
  const auto thresholds = [&] {
    QStringList values;
    for (const char* index : kIndexes) {
      sqlite3_stmt* statement = nullptr;
      // FTS5 keeps the settings of an index in a companion table ending in _config; a setting that
      // was never written has no row there and is reported as "none".
      const QByteArray sql = QByteArray("SELECT v FROM \"") + index + "_config\" WHERE k = 'automerge'";
      EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
      values << (sqlite3_step(statement) == SQLITE_ROW ? QString::number(sqlite3_column_int(statement, 0)) : "none");
      sqlite3_finalize(statement);
    }
    return values;
  };
  const auto setDefault = [&] {
    for (const char* index : kIndexes) {
      // FTS5 takes a setting as an insert into the column named like the table itself, with the
      // value in rank. 4 is its default for automerge.
      const QByteArray sql =
          QByteArray("INSERT INTO \"") + index + "\" (\"" + index + "\", rank) VALUES ('automerge', 4)";
      ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
  };
  EXPECT_EQ(thresholds(), QStringList({"16", "16"}));
  context_.reset();
  setDefault();
  // Takes the write lock at once, before any statement writes, so the opening that follows can
  // read the file but not change the thresholds.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  reopen();
  // Inserting has to work while the lock is held; only the save needs to write, and so it waits
  // until after the COMMIT.
  insertDocument("A", "Held while opening");
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Still 4: the save does not catch up on what the opening had to leave out. The next opening
  // does.
  EXPECT_EQ(thresholds(), QStringList({"4", "4"}));
  reopen();
  EXPECT_EQ(thresholds(), QStringList({"16", "16"}));
  EXPECT_EQ(fetchAll("DocumentSchema", Predicate::format("title CONTAINS[cd] 'while'")).size(), 1u);
  context_.reset();
  sqlite3_close(db);
}

TEST(ObjectModelTest, MalformedModelsAreRejectedWithAReason) {
  // Each model breaks one rule: no JSON, no entities, an unknown type, a name that is no plain
  // identifier, a missing parent, a searchable attribute that is no string, and a scan index over
  // an unknown or a large attribute.
  const char* const kModels[] = {
      "not json",
      R"({"entities": []})",
      R"({"entities": [{"name": "A", "attributes": [{"name": "x", "type": "complex"}]}]})",
      R"({"entities": [{"name": "A", "attributes": [{"name": "x; DROP", "type": "string"}]}]})",
      R"({"entities": [{"name": "A", "parent": "Missing", "attributes": []}]})",
      R"({"entities": [{"name": "A", "attributes": [{"name": "x", "type": "int64"}], "searchable": ["x"]}]})",
      R"({"entities": [{"name": "A", "attributes": [{"name": "x", "type": "string"}], "scanIndexes": [["x", "y"]]}]})",
      R"({"entities": [{"name": "A", "attributes": [{"name": "x", "type": "string", "large": true}],
          "scanIndexes": [["x"]]}]})",
  };
  for (const char* json : kModels) {
    QString error;
    EXPECT_EQ(ObjectModel::fromJson(json, &error), nullptr) << json;
    EXPECT_FALSE(error.isEmpty()) << json;
  }
}

TEST(ObjectModelTest, TheApplicationModelHasTheEntitiesOfALibrary) {
  auto model = ObjectModel::shared();
  const QStringList names{"CategorySchema", "ContactSchema", "DocumentSchema", "DocumentTypeSchema",
                          "LocalSchema",    "SettingsSchema", "SourceSchema", "TagSchema"};
  // Matched to the names by position, so 40 belongs to DocumentSchema. An attribute added to the
  // model needs its number raised here.
  const int counts[] = {11, 12, 40, 12, 34, 43, 17, 11};
  ASSERT_EQ(model->entities().size(), 8u);
  for (int i = 0; i < names.size(); ++i) {
    const EntityDescription* entity = model->entity(names[i]);
    ASSERT_TRUE(entity) << names[i].toStdString();
    EXPECT_EQ(entity->attributeCount(), counts[i]) << names[i].toStdString();
  }
  EXPECT_EQ(model->entity(u"BaseSchema"), nullptr);
}

// A deleted record stays as a tombstone, and a record made again under its fixed uid (the shared
// settings, this device's record) is stored beside it: uids are indexed, not unique.
// A uid names one record of its entity: a second is refused, and the first stays.
TEST_F(StoreTest, ARecordWithTheUidOfAnotherIsRefused) {
  insertDocument("SAME");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // The insertion itself goes through; the clash is found by the save.
  insertDocument("SAME");
  EXPECT_FALSE(qySaveAndHandleError(*context_));
  EXPECT_TRUE(context_->hasChanges()) << "the refused record stays unsaved";
  // A second context sees only what is in the file, while context_ still holds the refused record
  // and could count it too.
  auto stored = createManagedObjectContext(path());
  EXPECT_EQ(qyCount(*stored, "DocumentSchema", std::nullopt), 1);
}

TEST_F(StoreTest, SavingWithoutChangesTouchesNoFile) {
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  QFileInfo before(path() + "-wal");
  // -1 stands for a log that does not exist, so creating even an empty one, of size 0, would count
  // as a change.
  qint64 size = before.exists() ? before.size() : -1;
  EXPECT_TRUE(qySaveAndHandleError(*context_));
  QFileInfo after(path() + "-wal");
  EXPECT_EQ(after.exists() ? after.size() : -1, size);
}

TEST_F(StoreTest, AConflictingWriteByAnotherConnectionFailsTheSave) {
  RecordPtr mine = insertDocument("U1", "mine");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  auto other = createManagedObjectContext(path());
  // Read after the first save, so both contexts start from the same stored row. The save through
  // the other one then makes the row newer than the state mine is based on, and the last save must
  // notice this instead of overwriting "theirs".
  RecordPtr theirs = other->existingObject(mine->objectId());
  ASSERT_TRUE(theirs);
  theirs->setKVOPrimitiveValue("title", QString("theirs"));
  ASSERT_TRUE(qySaveAndHandleError(*other));
  mine->setKVOPrimitiveValue("title", QString("mine again"));
  std::optional<StoreError> error = context_->save();
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->details.join(" ").contains("conflict"));
  // The failed save keeps the change pending, so it is not lost to the caller.
  EXPECT_TRUE(context_->hasChanges());
}

TEST_F(StoreTest, LargeValuesLoadOnFirstAccess) {
  RecordPtr document = insertDocument("U1");
  document->setKVOPrimitiveValue("content", QString("long text"));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Record and context are both let go, so the text can only come from the file.
  document.reset();
  reopen();
  auto records = fetchAll("DocumentSchema");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->primitiveValue("content"), Value("long text"));
}

// Rows in the database file alone, without its log: what a checkpoint has copied back.
int64_t documentsInTheFileAlone(const QString& path, const QString& copy) {
  // QFile::copy does not overwrite, so the copy of the previous attempt has to go first.
  QFile::remove(copy);
  if (!QFile::copy(path, copy)) return -1;
  sqlite3* db = nullptr;
  // Stays -1 when the copy cannot be opened or queried, which the caller treats like a count that
  // is still too low and tries again.
  int64_t count = -1;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM \"DocumentSchema\"", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    count = sqlite3_column_int64(statement, 0);
  // Both calls accept null, so this one ending serves every outcome above, including a failed
  // opening.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

TEST_F(StoreTest, ALargeSaveReachesTheDatabaseFileWhileTheStoreStaysOpen) {
  constexpr int kDocuments = 3000;  // with their texts well over the log's checkpoint threshold
  // Titles run from 400 characters ("Invoice 7 " 40 times) to 520, about 1.5 million in all before
  // the indexes are counted.
  for (int i = 0; i < kDocuments; ++i)
    insertDocument(QString("U%1").arg(i), QString("Invoice %1 ").arg(i).repeated(40));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // The copy runs beside the saving thread; a copy of the file taken during it may be torn.
  const QString copy = dir_.filePath("copy.sqlite");
  int64_t inFile = -1;
  // Waits up to 600 times 50 ms, about 30 seconds plus the copying, and stops as soon as all
  // documents are in the file.
  for (int attempt = 0; attempt < 600 && inFile != kDocuments; ++attempt) {
    inFile = documentsInTheFileAlone(path(), copy);
    if (inFile != kDocuments) QThread::msleep(50);
  }
  EXPECT_EQ(inFile, kDocuments);
  // Closed, the store leaves no log behind and reads back whole.
  context_.reset();
  // SQLite removes the log when the last connection closes, so one found here would point to a
  // connection still open.
  EXPECT_FALSE(QFile::exists(path() + "-wal"));
  reopen();
  EXPECT_EQ(fetchAll("DocumentSchema").size(), size_t(kDocuments));
}

}  // namespace
}  // namespace qd
