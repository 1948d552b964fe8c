/*
 * Checks that merging full-text index segments lowers their number without changing what searches
 * find. The first fixture builds two bare FTS5 tables with a known count of segments, so that a
 * single mergeRound can be called directly and its effect counted, once with the gate free and
 * once with a save marked as waiting. The second works through the whole store: it saves, reopens
 * and searches, and reads the automerge setting out of the store's file.
 */
#include "platform/store/text_index_merger.h"
#include "store_fixture.h"

#include <sqlite3.h>

namespace qd {
namespace {

// Two text indexes of the store's kinds, each of them given one segment per transaction, as
// saves give them with merging inside commits turned off.
class TextIndexMergerTest : public ::testing::Test {
 protected:
  // Twelve segments stay below the sixteen on one level at which FTS5 by default merges during a
  // write even with automerge off.
  static constexpr int kTransactions = 12;
  const QStringList kIndexes{"words", "pairs"};

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db_), SQLITE_OK);
    exec("PRAGMA journal_mode=WAL");
    exec("CREATE VIRTUAL TABLE words USING fts5(title, content='', tokenize='trigram case_sensitive 1')");
    exec("CREATE VIRTUAL TABLE pairs USING fts5(title, content='', tokenize='ascii', detail='column', columnsize=0)");
    // Has to come before the inserts: with automerge on, commits would already merge and the tests
    // would not start from twelve segments.
    ASSERT_TRUE(TextIndexMerger::disableAutomerge(db_, kIndexes));
    for (int i = 0; i < kTransactions; ++i) {
      // FTS5 writes its pending rows out at commit, so the ten rows of a transaction form one
      // segment. Without BEGIN each insert would commit by itself and leave its own.
      exec("BEGIN");
      for (int row = i * 10 + 1; row <= i * 10 + 10; ++row) {
        exec(QString("INSERT INTO words (rowid, title) VALUES (%1, 'rechnung %1 nr')").arg(row));
        exec(QString("INSERT INTO pairs (rowid, title) VALUES (%1, 'u72 u72u65 r%1')").arg(row));
      }
      exec("COMMIT");
    }
  }
  void TearDown() override { sqlite3_close(db_); }

  QString path() const { return dir_.filePath("indexes.sqlite"); }
  void exec(const QString& sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql.toStdString() << ": " << sqlite3_errmsg(db_);
  }
  // Gives the first column of the first row, or -1 when there is none or the query fails, a value
  // that no check here expects.
  int64_t number(const QString& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK) << sql.toStdString();
    const int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
  }
  int64_t segments(const QString& index) { return number(QString("SELECT count(DISTINCT segid) FROM %1_idx").arg(index)); }
  // What searches find is the same before and after merging.
  void expectEverythingFound() {
    EXPECT_EQ(number("SELECT count(*) FROM words WHERE words MATCH '\"rechnung\"'"), kTransactions * 10);
    // The closing space ends the number: a search for 11 without it would also find 110 to 119.
    // Row 57 comes from the sixth transaction and row 118 below from the last, so the lookups
    // reach different original segments.
    EXPECT_EQ(number("SELECT rowid FROM words WHERE words MATCH '\"rechnung 57 \"'"), 57);
    EXPECT_EQ(number("SELECT count(*) FROM pairs WHERE pairs MATCH 'u72u65'"), kTransactions * 10);
    EXPECT_EQ(number("SELECT rowid FROM pairs WHERE pairs MATCH 'r118'"), 118);
  }

  QTemporaryDir dir_;
  sqlite3* db_ = nullptr;
  WriteGate gate_;
};

TEST_F(TextIndexMergerTest, ARoundMergesTheSegmentsOfManyTransactions) {
  for (const QString& index : kIndexes) ASSERT_EQ(segments(index), kTransactions) << index.toStdString();
  TextIndexMerger merger(path(), kIndexes, gate_);
  // Runs on the test's own connection and thread, so the segments can be counted as soon as it
  // returns.
  merger.mergeRound(db_);
  for (const QString& index : kIndexes) {
    EXPECT_GE(segments(index), 1) << index.toStdString();
    EXPECT_LE(segments(index), 3) << index.toStdString();  // fewer than four on each of the two levels
  }
  expectEverythingFound();
}

TEST_F(TextIndexMergerTest, ARoundLeavesTheStoreToASaveWaitingForIt) {
  TextIndexMerger merger(path(), kIndexes, gate_);
  // Raised after the merger was built, so the round has to look at the gate's current count, not
  // at one taken in the constructor.
  ++gate_.waiting;
  merger.mergeRound(db_);
  --gate_.waiting;
  for (const QString& index : kIndexes) EXPECT_EQ(segments(index), kTransactions) << index.toStdString();
  expectEverythingFound();
}

class TextIndexMergeTest : public StoreTest {};

// Saves that each add a segment while the store merges behind them: every search finds
// what it found without merging.
TEST_F(TextIndexMergeTest, SearchesFindWhatTheSavesStoredWhileTheStoreMerges) {
  constexpr int kSaves = 12;
  for (int i = 0; i < kSaves; ++i) {
    insertDocument(QString("U%1").arg(i), QString("Rechnung %1 Nr. %2").arg(i % 2 ? "Alpha" : "Beta").arg(i));
    ASSERT_TRUE(qySaveAndHandleError(*context_));
  }
  reopen();
  // The fetch asks for no order, so the titles are sorted here. QString compares by characters,
  // which puts "Nr. 10" before "Nr. 2" in the expected list.
  auto titles = [&](const char* needle) {
    std::vector<QString> found;
    for (const auto& r : fetchAll("DocumentSchema", Predicate::format("title CONTAINS[cd] %@", {needle})))
      found.push_back(r->primitiveValue("title").toString());
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(titles("alpha").size(), size_t(kSaves / 2));
  EXPECT_EQ(titles("Nr. 11"), std::vector<QString>{"Rechnung Alpha Nr. 11"});
  // Both Alpha and Beta contain an a, so all twelve titles match. A needle of one letter is too
  // short for trigrams.
  EXPECT_EQ(titles("a").size(), size_t(kSaves));  // the short index
  EXPECT_EQ(titles("b"), (std::vector<QString>{"Rechnung Beta Nr. 0", "Rechnung Beta Nr. 10", "Rechnung Beta Nr. 2",
                                              "Rechnung Beta Nr. 4", "Rechnung Beta Nr. 6", "Rechnung Beta Nr. 8"}));
}

// A store whose indexes still merge inside their commits (SQLite's default, kept by a store
// of an earlier version) has that turned off when it is opened.
TEST_F(TextIndexMergeTest, OpeningTurnsOffMergingInsideCommits) {
  // Closes the store, reads the setting through a separate connection and opens the store again.
  // The value is thus what the previous opening left in the file, and -1 means that no row is
  // stored.
  const auto automerge = [&](const char* index) {
    context_.reset();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QString("SELECT v FROM %1_config WHERE k = 'automerge'").arg(index).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    const int value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    reopen();
    return value;
  };
  EXPECT_EQ(automerge("DocumentSchema_search"), 0);
  EXPECT_EQ(automerge("DocumentSchema_short"), 0);
  // Two ways of having automerge on: without its row the first index falls back to the default,
  // while the second gets an explicit 4. The next check reads the file before its own reopen, so
  // it relies on changeStoreFile having opened the store again.
  changeStoreFile({"DELETE FROM DocumentSchema_search_config WHERE k = 'automerge'",
                   "INSERT INTO DocumentSchema_short (DocumentSchema_short, rank) VALUES ('automerge', 4)"});
  EXPECT_EQ(automerge("DocumentSchema_search"), 0);
  EXPECT_EQ(automerge("DocumentSchema_short"), 0);
}

}  // namespace
}  // namespace qd
