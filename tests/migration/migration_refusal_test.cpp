/*
 * Checks that migrateLibraryToNG gives back an error and spoils nothing when the old store cannot
 * be read or the chosen place is not allowed. Both tests build a fresh SampleOldLibrary, which has
 * already closed its store, so the cases can change the package on disk before the migration opens
 * it. DamagedStoreTest breaks the store and looks for a missing result; DestinationTest leaves the
 * store whole, picks a bad place and compares the files before and after.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "library/migration/library_migration.h"
#include "sample_old_library.h"

namespace qd::testing {
namespace {

// Serves both to replace the store's bytes and to create a new file. A failed ASSERT returns from
// this helper only; the calling test goes on with the failure recorded.
void overwrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

QString storePath(const SampleOldLibrary& sample) { return sample.fixture.path() + QStringLiteral("/Database.sqlite"); }

// Opens a connection of its own, which works because the sample has closed its connection. Closing
// this last connection also moves the write-ahead log into the main file, so the change is in
// Database.sqlite itself when the migration starts.
void changeStore(const SampleOldLibrary& sample, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath(sample)).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Damages the pages after the first, where the records lie, keeping the header intact.
void damagePages(const SampleOldLibrary& sample) {
  QFile file(storePath(sample));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // More than two blocks of 4096 bytes must exist, so that the length written below is positive
  // and covers more than one block. A store of 40960 bytes keeps its first 4096 and gets 36864
  // bytes of 0x5a; its length stays the same.
  ASSERT_GT(file.size(), 8192);
  file.seek(4096);
  file.write(QByteArray(file.size() - 4096, '\x5a'));
}

// The name becomes the last part of the test's name, so it must consist of letters and digits. The
// message is compared as a substring, which leaves the rest of the error's wording free.
struct DamageCase {
  const char* name;
  std::function<void(const SampleOldLibrary&)> damage;
  const char* message;  // a part of the error
};

class DamagedStoreTest : public ::testing::TestWithParam<DamageCase> {};

// The destination is a free place beside the old package, so the error must come from the store
// and not from the place. The last check also rules out a half-written package left behind by a
// late failure.
TEST_P(DamagedStoreTest, GivesAClearErrorAndWritesNoPackage) {
  SampleOldLibrary sample;
  GetParam().damage(sample);
  const QString destination = sample.fixture.folder() + QStringLiteral("/New.quilldesk");
  const std::optional<QString> error = migrateLibraryToNG(sample.fixture.url(), QUrl::fromLocalFile(destination));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->contains(QString::fromUtf8(GetParam().message))) << error->toStdString();
  EXPECT_FALSE(QFileInfo::exists(destination));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"Missing", [](const SampleOldLibrary& s) { QFile::remove(storePath(s)); },
                   "Error adding persistent store: no store file"},
        DamageCase{"NotADatabase", [](const SampleOldLibrary& s) { overwrite(storePath(s), "old books, not a store"); },
                   "Error adding persistent store: file is not a database"},
        DamageCase{"ForeignDatabase",
                   [](const SampleOldLibrary& s) { changeStore(s, "DROP TABLE Z_PRIMARYKEY"); },
                   "not a library store of the older format"},
        DamageCase{"WithoutDocuments",
                   [](const SampleOldLibrary& s) {
                     // Removes one row and keeps the table, so the store still looks like the
                     // older format and the error must name the entity instead.
                     changeStore(s, "DELETE FROM Z_PRIMARYKEY WHERE Z_NAME = 'DocumentEntity'");
                   },
                   "no DocumentEntity"},
        DamageCase{"ColumnMissing",
                   [](const SampleOldLibrary& s) { changeStore(s, "ALTER TABLE ZBASEENTITY DROP COLUMN ZCONTENT"); },
                   "Error reading DocumentEntity from the old store: no such column"},
        DamageCase{"JoinTableMissing",
                   [](const SampleOldLibrary& s) {
                     // The join table's name holds the number of DocumentEntity, 5 in alphabetical
                     // numbering, which gives Z_5TAGS. The temporary byte array lives until
                     // changeStore returns, so the pointer into it stays valid.
                     changeStore(s, QStringLiteral("DROP TABLE Z_%1TAGS")
                                        .arg(s.fixture.entityNumber("DocumentEntity"))
                                        .toUtf8()
                                        .constData());
                   },
                   "no table"},
        DamageCase{"DamagedPages", damagePages, "malformed"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The destination is a function because each sample has its own temporary folder, whose path is
// known only while the test runs.
struct DestinationCase {
  const char* name;
  QString (*destination)(const SampleOldLibrary& sample);
  const char* message;
};

class DestinationTest : public ::testing::TestWithParam<DestinationCase> {};

// The old package is read while the new one is written, and the place chosen is emptied
// first: none of these may touch it.
TEST_P(DestinationTest, IsRefusedAndNothingChanges) {
  SampleOldLibrary sample;
  // The occupied package is made for each case and before the first hashes, so its file is among
  // those that must stay the same.
  QDir().mkpath(sample.fixture.folder() + QStringLiteral("/Taken.quilldesk"));
  overwrite(sample.fixture.folder() + QStringLiteral("/Taken.quilldesk/mine.txt"), "keep me");
  const QHash<QString, QByteArray> before = fileHashes(sample.fixture.folder());
  const std::optional<QString> error =
      migrateLibraryToNG(sample.fixture.url(), QUrl::fromLocalFile(GetParam().destination(sample)));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->contains(QString::fromUtf8(GetParam().message))) << error->toStdString();
  EXPECT_EQ(fileHashes(sample.fixture.folder()), before);
  // The hashes cover files and not folders, so an empty folder added directly in the old package
  // shows up only here. So would a write-ahead log left beside the store.
  EXPECT_EQ(QDir(sample.fixture.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"Database.sqlite", "Documents", "Settings.plist"}));
}

INSTANTIATE_TEST_SUITE_P(
    Places, DestinationTest,
    ::testing::Values(
        DestinationCase{"TheOldPackage", [](const SampleOldLibrary& s) { return s.fixture.path(); },
                        "cannot be placed in the old library"},
        DestinationCase{"InsideTheOldPackage",
                        [](const SampleOldLibrary& s) { return s.fixture.path() + QStringLiteral("/Documents/New.quilldesk"); },
                        "cannot be placed in the old library"},
        DestinationCase{"ThroughALinkToTheOldPackage",
                        [](const SampleOldLibrary& s) {
                          // The link is made after the first hashes were taken. It does not
                          // disturb the comparison, since the walk over the files does not follow
                          // links to folders. The path returned does not begin with the old
                          // package's path, so comparing the texts of the two paths would miss the
                          // overlap.
                          const QString link = s.fixture.folder() + QStringLiteral("/Link");
                          QFile::link(s.fixture.path(), link);
                          return link + QStringLiteral("/New.quilldesk");
                        },
                        "cannot be placed in the old library"},
        DestinationCase{"AFolderHoldingTheOldPackage", [](const SampleOldLibrary& s) { return s.fixture.folder(); },
                        "holding the old library"},
        DestinationCase{"AnOccupiedPlace",
                        [](const SampleOldLibrary& s) { return s.fixture.folder() + QStringLiteral("/Taken.quilldesk"); },
                        "Something is already at"}),
    [](const ::testing::TestParamInfo<DestinationCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qd::testing
