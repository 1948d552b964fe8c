// The SQLite file of one library on one device: its schema, made from the object model,
// and the reads and writes the object contexts need. Internal to the store.
//
// Two connections, each with its own statements and guarded by its own mutex: the writer,
// through which every write and the main context's reads go, and a read-only reader for the
// contexts off the main thread, which in WAL mode sees the last commit while the writer
// writes. A store that cannot have a reader (no WAL, no file of its own) reads through the
// writer alone. Every method expects the caller to hold the mutex of the connection it names,
// and the writer's for the others. The file runs in WAL mode. Row ids are allocated from one counter for all entities and are
// never reused, also across reopening. Each row carries a version that every saved change
// increments: a save whose expected version is no longer stored fails as a conflict.

#ifndef QUILLDESK_PLATFORM_STORE_SQLITE_STORE_H_
#define QUILLDESK_PLATFORM_STORE_SQLITE_STORE_H_

#include "platform/store/entity_model.h"
#include "platform/store/fetch_request.h"
#include "platform/store/object_id.h"
#include "platform/store/sql_predicate.h"
#include "platform/store/store_error.h"
#include "platform/store/stored_row_order.h"
#include "platform/store/title_lists.h"

#include <QHash>
#include <QSet>

#include <array>
#include <atomic>
#include <set>
#include <memory>
#include <mutex>
#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qd {

class StoredRowView;
class WalCheckpointer;

struct StoredRow {
  ObjectId id;
  int64_t version = 0;
  std::vector<Value> values;  // one per attribute; large ones missing unless `withLarge`
  bool withLarge = false;
};

// One save: rows to insert (all values), to update (changed attributes only) and to delete.
struct WriteBatch {
  struct Insert {
    ObjectId id;
    std::vector<Value> values;
  };
  struct Update {
    ObjectId id;
    int64_t expectedVersion = 0;
    std::vector<std::pair<int, Value>> changes;
  };
  struct Delete {
    ObjectId id;
    int64_t expectedVersion = 0;
  };
  std::vector<Insert> inserts;
  std::vector<Update> updates;
  std::vector<Delete> deletes;

  bool isEmpty() const { return inserts.empty() && updates.empty() && deletes.empty(); }
};

// One connection of a store with the statements prepared on it, both guarded by `mutex`.
struct StoreConnection {
  sqlite3* db = nullptr;
  std::mutex mutex;
  QHash<QString, sqlite3_stmt*> statements;
};

class SqliteStore {
 public:
  // Opens or creates the store. Throws CoreDataError::problemsWithStore for a file that is
  // no SQLite database, a database of another program or one written with another model.
  static std::shared_ptr<SqliteStore> open(const QString& path, std::shared_ptr<const ObjectModel> model);
  ~SqliteStore();
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  using Connection = StoreConnection;

  const ObjectModel& model() const { return *model_; }
  const QString& path() const { return path_; }
  // Every write and the main context's reads.
  Connection& writer() { return writer_; }
  // The other contexts' reads: the reader, or the writer when the store has none.
  Connection& reader() { return reader_ ? *reader_ : writer_; }
  bool hasReader() const { return reader_ != nullptr; }
  // Any thread, no lock needed.
  ObjectId allocateId(const EntityDescription& entity);

  // The reads go through the connection named, whose mutex the caller holds.
  // Rows of the entity matching `where`, in `order` (an ORDER BY text), large values left out.
  std::optional<std::vector<StoredRow>> selectRows(Connection& connection, const EntityDescription& entity,
                                                   const SqlFragment& where, const QString& order, int limit,
                                                   int offset, StoreError* error);
  // Row ids of the rows matching `where`, in `order` (an ORDER BY text) unless it is empty;
  // with a limit or an offset (0: none), only that window of them.
  std::optional<std::vector<int64_t>> selectRowIds(Connection& connection, const EntityDescription& entity,
                                                   const SqlFragment& where, StoreError* error,
                                                   const QString& order = QString(), int limit = 0, int offset = 0);
  // Row ids of the rows matching `where`, ordered by the terms, then by row id.
  std::optional<std::vector<int64_t>> selectOrderedRowIds(Connection& connection, const EntityDescription& entity,
                                                          const SqlFragment& where,
                                                          const std::vector<StoredOrderTerm>& terms,
                                                          StoreError* error);
  // Row ids with the columns' values, of the rows matching `where`, in no particular order.
  std::optional<std::vector<std::pair<int64_t, std::vector<Value>>>> selectRowValues(
      Connection& connection, const EntityDescription& entity, const SqlFragment& where,
      const std::vector<int>& columns, StoreError* error);
  std::optional<int64_t> count(Connection& connection, const EntityDescription& entity, const SqlFragment& where,
                               StoreError* error);
  // One row with all values; nullopt when there is none (error set only for a failure).
  std::optional<StoredRow> selectRow(Connection& connection, ObjectId id, StoreError* error);
  std::optional<Value> selectValue(Connection& connection, ObjectId id, int attribute, StoreError* error);
  std::optional<std::vector<Value>> groupedCounts(Connection& connection, const EntityDescription& entity,
                                                  const SqlFragment& where, const std::vector<int>& groupBy,
                                                  const QString& countName, StoreError* error);
  // The columns' values, for each condition whether the row matches it, and with rowNumbers
  // the row number, row by row.
  bool visitValues(Connection& connection, const EntityDescription& entity, const SqlFragment& where,
                   const std::vector<int>& columns, const std::vector<SqlFragment>& conditions, bool rowNumbers,
                   const std::function<void(const StoredRowView&)>& visit, StoreError* error);
  // All or nothing, in one transaction. Returns the new version of every written row.
  std::optional<QHash<int64_t, int64_t>> write(const WriteBatch& batch, StoreError* error);

 private:
  SqliteStore(QString path, std::shared_ptr<const ObjectModel> model, sqlite3* db);
  // Opens the reader once the writer has made the file ready; leaves the store without one
  // when the file cannot have it.
  void openReader();
  void createSchema();
  void checkSchema();
  // Makes the folded-text tables a store of an earlier version lacks, filled from its rows.
  void addFoldedTexts();
  // Makes the scan indexes the store lacks (a store of an earlier version).
  void addScanIndexes();
  // Makes the short index and the start indexes of the folded texts (short_search.h) that a
  // store of an earlier version lacks, the short index filled from the folded texts.
  void addShortSearch();
  bool fillShortIndex(const EntityDescription& entity, StoreError* error);
  // Sets the merge threshold of the text indexes (kTextIndexMerge) where it differs and can.
  void setTextIndexMerging();
  bool hasSchemaObject(const QString& name);
  static void registerFunctions(sqlite3* db);
  int64_t highestStoredRow();
  sqlite3_stmt* prepare(Connection& connection, const QString& sql, StoreError* error);
  sqlite3_stmt* prepare(const QString& sql, StoreError* error) { return prepare(writer_, sql, error); }
  // The statement of a shape (the entity and the columns a write sets): its text is made by
  // `sql` the first time only, as a save writes thousands of rows in a few shapes.
  sqlite3_stmt* prepareShaped(const QByteArray& shape, const std::function<QString()>& sql, StoreError* error);
  // "SELECT qd_row, <columns> ... WHERE <where>", bound.
  sqlite3_stmt* prepareRowSelect(Connection& connection, const EntityDescription& entity, const SqlFragment& where,
                                 const std::vector<int>& columns, StoreError* error);
  bool exec(const QString& sql, StoreError* error);
  static StoreError lastError(const Connection& connection, const QString& what);
  StoreError lastError(const QString& what) const { return lastError(writer_, what); }
  const QString& selectList(const EntityDescription& entity, bool withLarge) const;
  // The main table, joined with the side table of large values when `sql` reads one of them.
  QString tablesReadBy(const EntityDescription& entity, const QString& sql) const;
  StoredRow readRow(sqlite3_stmt* statement, const EntityDescription& entity, bool withLarge) const;
  // One change of a text index: the row's texts added, or with `remove` taken out again.
  struct SearchEntry {
    ObjectId id;
    bool remove = false;
    std::vector<SqlValue> bindings;  // the row id, then the folded searchable texts
    std::vector<SqlValue> shortTerms;  // the short index terms of each folded text
    // Puts a folded text (UTF-8) with its short terms at its place among the searchable texts.
    void setText(size_t place, QByteArray folded);
  };
  SearchEntry searchEntry(const EntityDescription& entity, int64_t row, const std::vector<Value>& values,
                          bool remove) const;
  // The row's entry as its text indexes hold it, for taking it out: the folded texts stored
  // beside them, which are exactly what they were given. False for a failure; `entry` stays
  // empty for a row without folded texts.
  bool storedSearchEntry(ObjectId id, std::optional<SearchEntry>& entry, StoreError* error);
  bool writeSearchEntries(std::vector<SearchEntry>& entries, StoreError* error);
  sqlite3_stmt* prepareFoldedUpsert(const EntityDescription& entity, const SearchEntry& before, const SearchEntry& now,
                                    StoreError* error);
  // The stored searchable texts of a row, at their attributes' places (the other places
  // unset); nullopt when there is no such row (error set only for a failure).
  std::optional<std::vector<Value>> indexedTexts(ObjectId id, StoreError* error);
  bool writeOne(const WriteBatch& batch, QHash<int64_t, int64_t>& versions, StoreError* error);

  // The tables of joined titles (title_lists.h; sqlite_store_title_lists.cpp).
  struct TitleList {
    const EntityDescription* entity = nullptr;
    QString key;
    TitleKey titleKey;
  };
  // What a save changes of one title list: rows of its entity whose key list changed, and
  // the uids of target records whose uid, title or deletion changed (before and after).
  struct TitleListChanges {
    std::set<int64_t> rows;                                 // read again after the writes
    std::vector<std::pair<int64_t, const Value*>> inserted;  // new rows with a list, and the batch's value
    QSet<QString> uids;
  };
  // Makes the tables a store lacks, filled from its rows.
  void addTitleLists();
  // Before the batch's rows are written: what it changes (old uids are read here).
  std::optional<std::vector<TitleListChanges>> titleListChanges(const WriteBatch& batch, StoreError* error);
  // After they are written: the entries of the changed rows and of the rows listing a changed uid.
  bool writeTitleLists(const std::vector<TitleListChanges>& changes, StoreError* error);
  // Adds the stored rows (not new in the batch) whose list may name one of the changed uids.
  bool addRowsListing(const TitleList& list, const TitleListChanges& changes, std::set<int64_t>& rows,
                      StoreError* error);
  bool writeTitleListEntries(const TitleList& list, const std::set<int64_t>& rows,
                             const std::vector<std::pair<int64_t, const Value*>>& inserted, StoreError* error);
  std::optional<TitlesByUid> liveTitles(const EntityDescription& target, StoreError* error);

  QString path_;
  std::shared_ptr<const ObjectModel> model_;
  Connection writer_;
  std::unique_ptr<Connection> reader_;
  std::atomic<int64_t> nextRow_{1};
  QHash<QByteArray, sqlite3_stmt*> shapedStatements_;  // GUARDED_BY(writer_.mutex), owned by its statements
  std::vector<std::array<QString, 2>> selectLists_;  // per entity: without, with large values
  std::vector<QString> rowQueries_;                  // per entity: one row by its row id
  std::vector<std::array<QString, 2>> searchEntries_;  // per entity: text index entry added, removed
  std::vector<std::array<QString, 2>> foldedEntries_;  // per entity: folded texts stored, removed
  std::vector<std::array<QString, 2>> shortEntries_;   // per entity: short index terms added, removed
  std::vector<QString> indexedTextQueries_;           // per entity: one row's searchable texts by its row id
  std::vector<QString> foldedTextQueries_;            // per entity: one row's folded texts by its row id
  std::vector<std::vector<int>> searchPlaces_;        // per entity and attribute: its place among the searchable ones, or -1
  std::vector<std::vector<QString>> quotedColumns_;     // per entity and attribute: its quoted column name
  std::vector<std::array<QString, 2>> insertQueries_;  // per entity: new row in the main, the side table
  std::vector<TitleList> titleLists_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // reset before the connection closes
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_SQLITE_STORE_H_
