// Values as SQLite stores them, and the mapping between attribute values and columns.
//
// Storage per attribute type: Bool, Int16, Int64 as INTEGER; Float, Double as REAL;
// Decimal as its order-preserving key text (decimal_key.h); Date as INTEGER milliseconds
// since 1970 UTC; String as TEXT; Bytes as BLOB; an unset value as NULL.
// Internal to the store.

#ifndef QUILLDESK_PLATFORM_STORE_SQL_VALUE_H_
#define QUILLDESK_PLATFORM_STORE_SQL_VALUE_H_

#include "platform/kit/value.h"
#include "platform/store/entity_model.h"

#include <QByteArray>

#include <optional>

struct sqlite3_stmt;

namespace qd {

struct SqlValue {
  enum class Kind { Null, Integer, Real, Text, Blob };
  Kind kind = Kind::Null;
  int64_t integer = 0;
  double real = 0;
  QByteArray bytes;  // UTF-8 for Text

  static SqlValue ofInteger(int64_t v) { return {Kind::Integer, v, 0, {}}; }
  static SqlValue ofReal(double v) { return {Kind::Real, 0, v, {}}; }
  static SqlValue ofText(QByteArray utf8) { return {Kind::Text, 0, 0, std::move(utf8)}; }
  static SqlValue ofBlob(QByteArray b) { return {Kind::Blob, 0, 0, std::move(b)}; }
};

// The stored form of `value` in a column of `type`, converting between number kinds as
// comparisons do; nullopt when the value's kind cannot meet that column (a text against a
// date column). An unset value gives Null.
std::optional<SqlValue> toSqlValue(AttributeType type, const Value& value);
// The value of a result column, as the attribute type reads it.
Value valueFromColumn(sqlite3_stmt* statement, int column, AttributeType type);
void bindSqlValue(sqlite3_stmt* statement, int index, const SqlValue& value);

// The value an attribute keeps when set to `value`: the attribute's own kind (an Int set
// on a Decimal attribute becomes a Decimal), missing for no value on an optional
// attribute, the default for a scalar one. Nullopt when the value does not fit the type.
std::optional<Value> coerceToAttribute(const AttributeDescription& attribute, const Value& value);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_SQL_VALUE_H_
