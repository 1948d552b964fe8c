/*
 * Translates between attribute values and what a SQLite column holds, in both directions, and
 * settles which values an attribute accepts. On the way in, toSqlValue turns a value into a tagged
 * SqlValue and bindSqlValue puts that into a statement parameter; on the way out, valueFromColumn
 * reads a column by the attribute's type, not by the storage class found there. coerceToAttribute
 * touches no SQLite and is the stricter side: it refuses a Bool for an integer attribute, which
 * toSqlValue would store as 0 or 1.
 */
#include "platform/store/sql_value.h"

#include "platform/store/decimal_key.h"

#include <sqlite3.h>

#include <limits>

namespace qd {
namespace {

// Bools count as 1 and 0 here. A double that becomes a NaN decimal gives nullopt, so it never
// reaches the sort key.
std::optional<Decimal> numberAsDecimal(const Value& value) {
  if (value.isBool()) return Decimal(value.toBool() ? 1 : 0);
  if (value.isDouble()) {
    Decimal d = Decimal::fromDouble(value.toDouble());
    if (d.isNaN()) return std::nullopt;
    return d;
  }
  if (value.isNumber()) return value.asDecimal();
  return std::nullopt;
}

}  // namespace

std::optional<SqlValue> toSqlValue(AttributeType type, const Value& value) {
  if (value.isNone()) return SqlValue{};
  switch (type) {
    case AttributeType::Bool:
    case AttributeType::Int16:
    case AttributeType::Int64:
    case AttributeType::Float:
    case AttributeType::Double:
      if (value.isBool()) return SqlValue::ofInteger(value.toBool() ? 1 : 0);
      if (value.isInt()) return SqlValue::ofInteger(value.toInt());
      if (value.isDouble()) return SqlValue::ofReal(value.toDouble());
      if (value.isDecimal()) {
        auto d = *value.asDecimal();
        // A whole decimal is bound as an integer to stay exact: 9007199254740993 would lose its
        // last digit as a double. One that toInt64 cannot hold falls through to the rounded real.
        if (d.isInteger())
          if (auto i = d.toInt64()) return SqlValue::ofInteger(*i);
        return SqlValue::ofReal(d.toDouble());
      }
      return std::nullopt;
    case AttributeType::Decimal: {
      auto d = numberAsDecimal(value);
      if (!d) return std::nullopt;
      auto key = decimalSortKey(*d);
      if (!key) return std::nullopt;
      return SqlValue::ofText(*key);
    }
    case AttributeType::Date:
      if (!value.isDate() || !value.toDate().isValid()) return std::nullopt;
      return SqlValue::ofInteger(value.toDate().toMSecsSinceEpoch());
    case AttributeType::String:
      if (!value.isString()) return std::nullopt;
      return SqlValue::ofText(value.toString().toUtf8());
    case AttributeType::Bytes:
      if (!value.isBytes()) return std::nullopt;
      return SqlValue::ofBlob(value.toBytes());
  }
  return std::nullopt;
}

// Columns count from 0 here, while bindSqlValue's parameters count from 1. NULL gives an empty
// Value whatever the type.
Value valueFromColumn(sqlite3_stmt* statement, int column, AttributeType type) {
  int columnType = sqlite3_column_type(statement, column);
  if (columnType == SQLITE_NULL) return {};
  switch (type) {
    case AttributeType::Bool: return Value(sqlite3_column_int64(statement, column) != 0);
    case AttributeType::Int16:
    case AttributeType::Int64: return Value(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
    case AttributeType::Float:
    case AttributeType::Double: return Value(sqlite3_column_double(statement, column));
    case AttributeType::Decimal: {
      // Read in place: the key is parsed, not kept.
      const QByteArray key = QByteArray::fromRawData(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                                     sqlite3_column_bytes(statement, column));
      auto d = decimalFromSortKey(key);
      // Text that does not parse as a key reads as NaN and not as unset, so a stored value stays
      // distinguishable from NULL.
      return d ? Value(*d) : Value(Decimal::nan());
    }
    case AttributeType::Date:
      return Value(QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, column), Qt::UTC));
    case AttributeType::String: {
      // The text is fetched before its length, because sqlite3_column_bytes then counts the UTF-8
      // form.
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return Value(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case AttributeType::Bytes: {
      const char* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
      return Value(QByteArray(blob, sqlite3_column_bytes(statement, column)));
    }
  }
  return {};
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the SqlValue may be gone before the statement
// is stepped; callers bind from temporary vectors.
void bindSqlValue(sqlite3_stmt* statement, int index, const SqlValue& value) {
  switch (value.kind) {
    case SqlValue::Kind::Null: sqlite3_bind_null(statement, index); break;
    case SqlValue::Kind::Integer: sqlite3_bind_int64(statement, index, value.integer); break;
    case SqlValue::Kind::Real: sqlite3_bind_double(statement, index, value.real); break;
    case SqlValue::Kind::Text:
      sqlite3_bind_text(statement, index, value.bytes.constData(), static_cast<int>(value.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
    case SqlValue::Kind::Blob:
      sqlite3_bind_blob(statement, index, value.bytes.constData(), static_cast<int>(value.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
  }
}

std::optional<Value> coerceToAttribute(const AttributeDescription& attribute, const Value& value) {
  if (value.isNone()) return attribute.scalar ? attribute.defaultValue : Value();
  switch (attribute.type) {
    case AttributeType::String:
      if (value.isString()) return value;
      return std::nullopt;
    case AttributeType::Bool:
      if (value.isBool()) return value;
      // 0 and 1 become Bools; any other integer, 2 for instance, is refused and not read as true.
      if (value.isInt() && (value.toInt() == 0 || value.toInt() == 1)) return Value(value.toInt() == 1);
      return std::nullopt;
    case AttributeType::Int16:
    case AttributeType::Int64: {
      // Bools and texts are turned away before asInt is asked, so neither can end up as a number
      // here.
      if (value.isBool() || value.isString()) return std::nullopt;
      auto i = value.asInt();
      if (!i) return std::nullopt;
      // Int16 differs from Int64 only by this range: 32767 is kept, 32768 gives nullopt and is not
      // wrapped.
      if (attribute.type == AttributeType::Int16 &&
          (*i < std::numeric_limits<int16_t>::min() || *i > std::numeric_limits<int16_t>::max()))
        return std::nullopt;
      return Value(*i);
    }
    case AttributeType::Float:
    case AttributeType::Double:
      if (!value.isNumber()) return std::nullopt;
      return Value(*value.asDouble());
    case AttributeType::Decimal: {
      if (!value.isNumber()) return std::nullopt;
      auto d = value.isDouble() ? Decimal::fromDouble(value.toDouble()) : *value.asDecimal();
      // A decimal without a sort key could not be stored later, as toSqlValue gives nullopt for
      // it, so it is refused when it is set.
      if (d.isNaN() || !decimalSortKey(d)) return std::nullopt;
      return Value(d);
    }
    case AttributeType::Date:
      if (value.isDate() && value.toDate().isValid()) return value;
      return std::nullopt;
    case AttributeType::Bytes:
      if (value.isBytes()) return value;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qd
