// The order of "ORDER BY <columns>, qd_row ASC", made in memory from the rows' stored values.
// SQLite's sorter, with a call of the localised collation for every comparison, costs many
// times more than reading the keys and ordering them here, where each distinct text is
// placed once and rows compare by its rank. The order is SQLite's: NULL before numbers,
// numbers (integer or real, by value) before texts, texts before blobs; texts by the
// column's comparison (plain: by UTF-8 bytes, as BINARY), blobs by bytes; descending columns
// reversed, the row id ascending last. Internal to the store.

#ifndef QUILLDESK_PLATFORM_STORE_STORED_ROW_ORDER_H_
#define QUILLDESK_PLATFORM_STORE_STORED_ROW_ORDER_H_

#include "platform/store/entity_model.h"
#include "platform/store/fetch_request.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace qd {

// One stored value as SQLite holds it.
struct StoredSortValue {
  enum class Kind { Null, Integer, Real, Text, Blob };
  Kind kind = Kind::Null;
  int64_t integer = 0;
  double real = 0;
  QByteArray bytes;  // text (UTF-8) or blob

  // The statement's column of the current row.
  static StoredSortValue fromColumn(sqlite3_stmt* statement, int column);
};

struct StoredSortColumn {
  SortDescriptor::Comparison comparison = SortDescriptor::Comparison::Plain;  // for texts
  bool ascending = true;
};

// What a sort descriptor orders by: an attribute of the sorted entity, or, when `referenced`
// is set, `referencedAttribute` of the referenced row whose uid the attribute holds (no such
// row: NULL).
struct StoredOrderTerm {
  int attribute = -1;
  const EntityDescription* referenced = nullptr;
  int referencedAttribute = -1;
  StoredSortColumn order;
};

// The terms of the descriptors; nothing when one names an unknown attribute or entity, or a
// referenced entity without uid (as compileSortOrder).
std::optional<std::vector<StoredOrderTerm>> storedOrderTerms(const std::vector<SortDescriptor>& sort,
                                                            const EntityDescription& entity,
                                                            const ObjectModel& model);

// The rows in order. values[c][i] is column c's value of rows[i].
std::vector<int64_t> orderStoredRows(const std::vector<int64_t>& rows,
                                     const std::vector<std::vector<StoredSortValue>>& values,
                                     const std::vector<StoredSortColumn>& columns);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_STORED_ROW_ORDER_H_
