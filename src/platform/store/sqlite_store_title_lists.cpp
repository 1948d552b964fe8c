// The store's tables of joined titles (title_lists.h): made at open, kept with every save.

#include "platform/store/sql_value.h"
#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace qd {
namespace {

QString quotedTable(const EntityDescription& entity, const QString& key) {
  return quotedIdentifier(titleListTableName(entity, key));
}

QString sourceColumn(const EntityDescription& entity, const TitleKey& key) {
  return quotedIdentifier(entity.attribute(key.source).name);
}

// Only the attribute index counts: a change that sets the same value again is still a change.
bool changesAny(const std::vector<std::pair<int, Value>>& changes, std::initializer_list<int> attributes) {
  return std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
    return std::find(attributes.begin(), attributes.end(), change.first) != attributes.end();
  });
}

}  // namespace

// Works in two passes. The first collects the model's KeyList title keys into titleLists_; the
// second creates and fills the table of each list that has none in the file. A table found by name
// is taken as complete and not filled again.
void SqliteStore::addTitleLists() {
  // The order made here matters later: titleListChanges and writeTitleLists pair their elements
  // with titleLists_ by index.
  for (const auto& entity : model_->entities())
    for (auto it = entity->titleKeys().constBegin(); it != entity->titleKeys().constEnd(); ++it)
      if (it->kind == TitleKey::Kind::KeyList) titleLists_.push_back(TitleList{entity.get(), it.key(), *it});
  StoreError error;
  for (const TitleList& list : titleLists_) {
    sqlite3_stmt* exists = prepare("SELECT 1 FROM sqlite_master WHERE name = ?", &error);
    if (!exists) throw CoreDataError(CoreDataError::Code::problemsWithStore, path_ + " cannot be read: " + error.message);
    const QByteArray name = titleListTableName(*list.entity, list.key).toUtf8();
    sqlite3_bind_text(exists, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    // Read before the reset, which ends the row.
    const bool found = sqlite3_step(exists) == SQLITE_ROW;
    sqlite3_reset(exists);
    if (found) continue;
    std::set<int64_t> rows;
    // Table and entries are committed together. A table left behind without its entries would pass
    // the check above at the next open and never be filled.
    bool ok = exec("BEGIN IMMEDIATE", &error) &&
              exec(QString("CREATE TABLE %1 (\"qd_row\" INTEGER PRIMARY KEY, \"%2\" TEXT NOT NULL)")
                       .arg(quotedTable(*list.entity, list.key), kTitleListColumn),
                   &error);
    // A row without a source value has no titles to join, so it needs no entry. The row ids are
    // gathered first, so this read is over before the writing starts.
    sqlite3_stmt* listed = ok ? prepare(QString("SELECT \"qd_row\" FROM %1 WHERE %2 IS NOT NULL")
                                            .arg(quotedIdentifier(list.entity->name()), sourceColumn(*list.entity, list.titleKey)),
                                        &error)
                              : nullptr;
    ok = ok && listed;
    while (ok && sqlite3_step(listed) == SQLITE_ROW) rows.insert(sqlite3_column_int64(listed, 0));
    if (listed) sqlite3_reset(listed);
    // No inserted values are passed, so each row's list is read back from the store.
    ok = ok && writeTitleListEntries(list, rows, {}, &error) && exec("COMMIT", &error);
    if (!ok) {
      // The null error keeps the first failure's message in `error` for the exception below.
      exec("ROLLBACK", nullptr);
      throw CoreDataError(CoreDataError::Code::problemsWithStore,
                          QString("cannot add the joined titles to %1: %2 %3")
                              .arg(path_, error.message, error.details.join("; ")));
    }
  }
}

// Must run before the batch is written, because it reads the uids that records still have in the
// store. The result has one element for each of titleLists_, at the same index, and nothing when a
// read fails. Its `inserted` pointers point into the batch, which must outlive it.
std::optional<std::vector<SqliteStore::TitleListChanges>> SqliteStore::titleListChanges(const WriteBatch& batch,
                                                                                        StoreError* error) {
  std::vector<TitleListChanges> changes(titleLists_.size());
  for (size_t i = 0; i < titleLists_.size(); ++i) {
    const TitleList& list = titleLists_[i];
    const EntityDescription& target = *list.titleKey.target;
    const int uid = target.indexOf(u"uid"), title = target.indexOf(u"title"), deleted = target.indexOf(u"deleted_");
    TitleListChanges& changed = changes[i];
    // A null uid is skipped, as no list can name it.
    const auto addUid = [&](const Value& value) {
      if (value.isString()) changed.uids.insert(value.toString());
    };
    // The uid a target record has before the batch.
    const auto addStoredUid = [&](ObjectId id) {
      std::optional<Value> stored = selectValue(writer_, id, uid, error);
      if (stored) addUid(*stored);
      // False means that the read failed; a record whose uid is null still gives true.
      return stored.has_value();
    };
    for (const auto& insert : batch.inserts) {
      // A new row has no entry yet; its list is in the batch.
      if (insert.id.entity == list.entity->index() && !insert.values[list.titleKey.source].isNone())
        changed.inserted.emplace_back(insert.id.row, &insert.values[list.titleKey.source]);
      // Not an alternative to the test above: when an entity lists its own records, one insert
      // meets both. Existing rows may already list the new uid and gain its title now.
      if (insert.id.entity == target.index()) addUid(insert.values[uid]);
    }
    for (const auto& update : batch.updates) {
      // Only the row id is kept, since the new list is read back when the entry is written.
      if (update.id.entity == list.entity->index() && changesAny(update.changes, {list.titleKey.source}))
        changed.rows.insert(update.id.row);
      // Other attributes of a target have no effect on joined titles, so such updates cost no
      // scan.
      if (update.id.entity != target.index() || !changesAny(update.changes, {uid, title, deleted})) continue;
      // Both uids count when the uid itself changes. From "a" to "b", "a" comes from the store and
      // "b" from the changes: rows listing "a" lose the title and rows listing "b" gain it.
      if (!addStoredUid(update.id)) return std::nullopt;
      for (const auto& [index, value] : update.changes)
        if (index == uid) addUid(value);
    }
    for (const auto& deletion : batch.deletes) {
      if (deletion.id.entity == list.entity->index()) changed.rows.insert(deletion.id.row);
      // The uid has to be fetched while the record is still stored; rows that list it are then
      // rewritten without its title.
      if (deletion.id.entity == target.index() && !addStoredUid(deletion.id)) return std::nullopt;
    }
  }
  return changes;
}

// Reads the source column of the whole table and adds each row that may list one of the uids. The
// test may select too many rows, which costs a needless rewrite, but must not miss one, whose
// entry would keep an outdated title.
bool SqliteStore::addRowsListing(const TitleList& list, const TitleListChanges& changes, std::set<int64_t>& rows,
                                 StoreError* error) {
  // Rows new in the batch are made from its values anyway.
  std::unordered_set<int64_t> inserted;
  for (const auto& [row, value] : changes.inserted) inserted.insert(row);
  std::vector<QByteArray> uids;
  for (const QString& uid : changes.uids) uids.push_back(uid.toUtf8());
  sqlite3_stmt* listing = prepare(QString("SELECT \"qd_row\", %2 FROM %1 WHERE %2 IS NOT NULL")
                                      .arg(quotedIdentifier(list.entity->name()), sourceColumn(*list.entity, list.titleKey)),
                                  error);
  if (!listing) return false;
  int rc;
  while ((rc = sqlite3_step(listing)) == SQLITE_ROW) {
    const int64_t row = sqlite3_column_int64(listing, 0);
    if (inserted.count(row)) continue;
    // A view into SQLite's own buffer, valid only until the next step or the reset, so it is
    // searched within this turn of the loop.
    const std::string_view text(static_cast<const char*>(sqlite3_column_blob(listing, 1)),
                                static_cast<size_t>(sqlite3_column_bytes(listing, 1)));
    // Without escapes in the stored text a uid is listed only where its text is.
    const bool names = text.find('\\') != std::string_view::npos ||
                         std::any_of(uids.begin(), uids.end(), [&](const QByteArray& uid) {
                           return text.find(std::string_view(uid.constData(), uid.size())) != std::string_view::npos;
                         });
    // A plain substring match: the uid "t1" also selects a row that lists only "t12". That row's
    // entry is worked out again to the same text.
    if (names) rows.insert(row);
  }
  sqlite3_reset(listing);
  // The loop ends on a failure as well as at the last row; only SQLITE_DONE means that all rows
  // were looked at.
  if (rc != SQLITE_DONE && error) *error = lastError("cannot read the tag lists of " + list.entity->name());
  return rc == SQLITE_DONE;
}

// Must run after the batch is written, as the titles and changed lists are read from the store,
// and with the changes titleListChanges made for that same batch.
bool SqliteStore::writeTitleLists(const std::vector<TitleListChanges>& changes, StoreError* error) {
  for (size_t i = 0; i < titleLists_.size(); ++i) {
    const TitleList& list = titleLists_[i];
    // A copy, because addRowsListing adds to it.
    std::set<int64_t> rows = changes[i].rows;
    if (!changes[i].uids.isEmpty() && !addRowsListing(list, changes[i], rows, error)) return false;
    // With nothing to write, the call is skipped, and with it the reading of all the target's
    // titles.
    if ((!rows.empty() || !changes[i].inserted.empty()) &&
        !writeTitleListEntries(list, rows, changes[i].inserted, error))
      return false;
  }
  return true;
}

// Reads the live titles once, then replaces or removes the entry of each row given. It opens no
// transaction, so a failure midway leaves the earlier entries for the caller to roll back, as
// addTitleLists does.
bool SqliteStore::writeTitleListEntries(const TitleList& list, const std::set<int64_t>& rows,
                                        const std::vector<std::pair<int64_t, const Value*>>& inserted,
                                        StoreError* error) {
  std::optional<TitlesByUid> titles = liveTitles(*list.titleKey.target, error);
  if (!titles) return false;
  const QString table = quotedTable(*list.entity, list.key);
  const auto write = [&](int64_t row, const Value& stored) {
    // An empty result removes the entry instead of storing an empty text, so the table holds only
    // rows with some joined title.
    const QByteArray joined = foldedJoinedTitles(stored, *titles).toUtf8();
    sqlite3_stmt* statement =
        joined.isEmpty()
            ? prepare(QString("DELETE FROM %1 WHERE \"qd_row\" = ?").arg(table), error)
            : prepare(QString("INSERT OR REPLACE INTO %1 (\"qd_row\", \"%2\") VALUES (?, ?)").arg(table, kTitleListColumn),
                      error);
    if (!statement) return false;
    sqlite3_bind_int64(statement, 1, row);
    // The DELETE has a single parameter; the row id is the first one in both statements.
    if (!joined.isEmpty()) sqlite3_bind_text(statement, 2, joined.constData(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE && error)
      *error = lastError(QString("cannot store the joined titles of %1 row %2").arg(list.entity->name()).arg(row));
    return rc == SQLITE_DONE;
  };
  // A row in both sets is written once, by the loop below from its stored value.
  for (const auto& [row, stored] : inserted)
    if (!rows.count(row) && !write(row, *stored)) return false;
  for (int64_t row : rows) {
    std::optional<Value> stored =
        selectValue(writer_, ObjectId{list.entity->index(), row}, list.titleKey.source, error);
    if (!stored || !write(row, *stored)) return false;
  }
  return true;
}

// "IS NOT ?" also keeps records whose deleted_ is NULL; with "<>" the comparison would give NULL
// and drop them.
std::optional<TitlesByUid> SqliteStore::liveTitles(const EntityDescription& target, StoreError* error) {
  sqlite3_stmt* statement = prepare(QString("SELECT \"uid\", \"title\" FROM %1 WHERE \"uid\" IS NOT NULL AND \"title\" "
                                            "IS NOT NULL AND \"deleted_\" IS NOT ?")
                                        .arg(quotedIdentifier(target.name())),
                                    error);
  if (!statement) return std::nullopt;
  bindSqlValue(statement, 1, *toSqlValue(AttributeType::Bool, Value(true)));
  TitlesByUid titles;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    titles.insert(valueFromColumn(statement, 0, AttributeType::String).toString(),
                  valueFromColumn(statement, 1, AttributeType::String).toString());
  sqlite3_reset(statement);
  // A partly read map is not returned, since lists written from it would lose titles.
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError("cannot read the titles of " + target.name());
    return std::nullopt;
  }
  return titles;
}

}  // namespace qd
