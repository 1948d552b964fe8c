// Ordered row ids: a list of most of a table by its date. SQLite orders such a list either by
// walking the date index, reading every row it names out of the table for the condition, or
// through its sorter; both cost several times the scan itself. Integer sort keys are read with
// the rows in table order and sorted here instead, in SQLite's order: unset values before set
// ones ascending, after them descending, ties by row id.

#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>

namespace qd {
namespace {

bool sortsAsInteger(AttributeType type) {
  return type == AttributeType::Bool || type == AttributeType::Int16 || type == AttributeType::Int64 ||
         type == AttributeType::Date;
}

struct Key {
  bool set = false;
  int64_t value = 0;
};

// -1, 0 or 1 as SQLite compares them ascending.
int compareKeys(const Key& a, const Key& b) {
  if (a.set != b.set) return a.set ? 1 : -1;
  return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
}

}  // namespace

std::optional<std::vector<int64_t>> SqliteStore::selectOrderedRowIds(const EntityDescription& entity,
                                                                     const SqlFragment& where,
                                                                     const std::vector<SortDescriptor>& sort,
                                                                     const QString& order, StoreError* error) {
  std::vector<int> columns;
  for (const SortDescriptor& descriptor : sort) {
    const int index = entity.indexOf(descriptor.key);
    if (!descriptor.referencedEntity.isEmpty() || index < 0 || !sortsAsInteger(entity.attribute(index).type))
      return selectRowIds(entity, where, error, order);
    columns.push_back(index);
  }
  QStringList names{"\"qd_row\""};
  for (int index : columns) names << quotedIdentifier(entity.attribute(index).name);
  const QString selected = names.join(", ");
  sqlite3_stmt* statement = prepare(
      QString("SELECT %1 FROM %2 WHERE %3").arg(selected, tablesReadBy(entity, selected + where.sql), where.sql), error);
  if (!statement) return std::nullopt;
  for (size_t i = 0; i < where.bindings.size(); ++i) bindSqlValue(statement, static_cast<int>(i) + 1, where.bindings[i]);
  const size_t width = columns.size();
  std::vector<Key> keys;  // `width` per row
  std::vector<int64_t> rows;
  bool integers = true;
  int rc = SQLITE_DONE;
  while (integers && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    rows.push_back(sqlite3_column_int64(statement, 0));
    for (size_t i = 0; i < width; ++i) {
      const int column = static_cast<int>(i) + 1;
      const int type = sqlite3_column_type(statement, column);
      integers = type == SQLITE_INTEGER || type == SQLITE_NULL;
      keys.push_back(Key{type != SQLITE_NULL, sqlite3_column_int64(statement, column)});
    }
  }
  sqlite3_reset(statement);
  // A value of another kind (written by another program) sorts as SQLite sorts it.
  if (!integers) return selectRowIds(entity, where, error, order);
  if (rc != SQLITE_DONE) {
    if (error) *error = lastError("fetch of " + entity.name() + " failed");
    return std::nullopt;
  }
  std::vector<size_t> positions(rows.size());
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
  std::sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
    for (size_t i = 0; i < width; ++i) {
      const int c = compareKeys(keys[a * width + i], keys[b * width + i]);
      if (c != 0) return sort[i].ascending ? c < 0 : c > 0;
    }
    return rows[a] < rows[b];
  });
  std::vector<int64_t> ordered;
  ordered.reserve(rows.size());
  for (size_t position : positions) ordered.push_back(rows[position]);
  return ordered;
}

}  // namespace qd
