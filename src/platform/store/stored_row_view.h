// One row of a StoredValuesRequest as the store holds it, for passes over a whole table that
// cannot afford a Value per cell: each column in its stored form (sql_value.h), valid only
// while the visitor runs. Columns are numbered as the request's row: the keys, then the
// conditions, then with rowNumbers the row number.

#ifndef QUILLDESK_PLATFORM_STORE_STORED_ROW_VIEW_H_
#define QUILLDESK_PLATFORM_STORE_STORED_ROW_VIEW_H_

#include "platform/kit/value.h"
#include "platform/store/entity_model.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace qd {

class StoredRowView {
 public:
  StoredRowView(sqlite3_stmt* statement, const std::vector<AttributeType>& keyTypes, size_t conditions,
                bool rowNumber);

  size_t size() const { return keyTypes_.size() + conditions_ + (rowNumber_ ? 1 : 0); }
  bool isNull(size_t column) const;
  // A Bool, Int or Date key (Date in milliseconds since 1970), a condition (1 when the row
  // matches) or the row number; 0 when null.
  int64_t integer(size_t column) const;
  bool flag(size_t column) const { return integer(column) != 0; }
  // A String key's UTF-8 or a Bytes key's bytes; empty when null.
  std::string_view bytes(size_t column) const;
  // The column as a Value: a key as its attribute reads it, a condition as a Bool, the row
  // number as an Int.
  Value value(size_t column) const;

 private:
  sqlite3_stmt* statement_;
  const std::vector<AttributeType>& keyTypes_;
  size_t conditions_;
  bool rowNumber_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_STORED_ROW_VIEW_H_
