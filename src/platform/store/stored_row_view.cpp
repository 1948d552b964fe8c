/*
 * Reads the cells of a statement's current row in place, without copying text or bytes. It holds
 * the statement and a reference to the key types, so both must outlive the view, and stepping the
 * statement changes what it shows.
 */
#include "platform/store/stored_row_view.h"

#include "platform/store/sql_value.h"

#include <sqlite3.h>

namespace qd {

StoredRowView::StoredRowView(sqlite3_stmt* statement, const std::vector<AttributeType>& keyTypes, size_t conditions,
                             bool rowNumber)
    : statement_(statement), keyTypes_(keyTypes), conditions_(conditions), rowNumber_(rowNumber) {}

bool StoredRowView::isNull(size_t column) const {
  return sqlite3_column_type(statement_, static_cast<int>(column)) == SQLITE_NULL;
}

int64_t StoredRowView::integer(size_t column) const {
  return sqlite3_column_int64(statement_, static_cast<int>(column));
}

std::string_view StoredRowView::bytes(size_t column) const {
  // The pointer first: asking for the size first could convert the column afterwards.
  const int index = static_cast<int>(column);
  const bool text = column < keyTypes_.size() && keyTypes_[column] != AttributeType::Bytes;
  const void* data = text ? static_cast<const void*>(sqlite3_column_text(statement_, index))
                          : sqlite3_column_blob(statement_, index);
  // An empty blob also has a null pointer, so only isNull() tells it from NULL.
  if (!data) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(statement_, index))};
}

Value StoredRowView::value(size_t column) const {
  // With two keys and one condition, columns 0 and 1 are keys, 2 is the condition and 3 the row
  // number.
  if (column < keyTypes_.size()) return valueFromColumn(statement_, static_cast<int>(column), keyTypes_[column]);
  if (column < keyTypes_.size() + conditions_) return Value(flag(column));
  return Value(integer(column));
}

}  // namespace qd
