// The one value type of the system for everything JSON-shaped or reached by key path:
// change records, record attributes, script results, settings, exports.
//
// Unlike QVariant or QJsonValue it keeps the differences that matter for stored data:
// Bool and the number 1 are different kinds, Decimal is its own kind (an amount reads
// back exactly as written), and a missing value is not the same as null.
//
// Arrays and objects are shared and copied on write, so values are cheap to pass.

#ifndef QUILLDESK_PLATFORM_KIT_VALUE_H_
#define QUILLDESK_PLATFORM_KIT_VALUE_H_

#include "platform/kit/decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace qd {

class Value;
using ValueArray = std::vector<Value>;
// Keys in QString order; the JSON writer sorts by its own rule, not by this order.
using ValueObject = std::map<QString, Value>;

class Value {
 public:
  enum class Kind { Missing, Null, Bool, Int, Double, Decimal, String, Bytes, Url, Date, Array, Object };

  Value() = default;  // missing
  static Value null();
  Value(bool b);
  Value(int i);
  Value(int64_t i);
  Value(double d);
  Value(const Decimal& d);
  Value(const QString& s);
  Value(const char* utf8);
  Value(const QByteArray& bytes);
  Value(const QUrl& url);
  Value(const QDateTime& date);
  Value(ValueArray array);
  Value(ValueObject object);
  // An object from {{"key", value}, ...}.
  Value(std::initializer_list<std::pair<const QString, Value>> entries);

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isMissing() const { return kind() == Kind::Missing; }
  bool isNull() const { return kind() == Kind::Null; }
  // Missing or null: "no value" in the sense of every reader.
  bool isNone() const { return kind() == Kind::Missing || kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInt() const { return kind() == Kind::Int; }
  bool isDouble() const { return kind() == Kind::Double; }
  bool isDecimal() const { return kind() == Kind::Decimal; }
  // Int, Double or Decimal.
  bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Double || kind() == Kind::Decimal; }
  bool isString() const { return kind() == Kind::String; }
  bool isBytes() const { return kind() == Kind::Bytes; }
  bool isUrl() const { return kind() == Kind::Url; }
  bool isDate() const { return kind() == Kind::Date; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }

  // Strict accessors: the stored value of exactly that kind, else the fallback.
  bool toBool(bool fallback = false) const;
  int64_t toInt(int64_t fallback = 0) const;
  double toDouble(double fallback = 0) const;
  QString toString(const QString& fallback = {}) const;
  QByteArray toBytes() const;
  QUrl toUrl() const;
  QDateTime toDate() const;
  // The array or object, empty for other kinds.
  const ValueArray& toArray() const;
  const ValueObject& toObject() const;

  // Tolerant readers for data written by older versions or other tools:
  // numbers of any kind as Decimal (Double through its shortest text), numeric strings too.
  std::optional<Decimal> asDecimal() const;
  // Int, a Double or Decimal with no fraction, Bool as 0/1, numeric text.
  std::optional<int64_t> asInt() const;
  // Any number kind, or numeric text.
  std::optional<double> asDouble() const;
  // Bool, a number (non-zero is true), or the texts "true"/"false"/"yes"/"no"/"1"/"0".
  std::optional<bool> asBool() const;

  // Object member; missing when this is no object or has no such key.
  const Value& operator[](const QString& key) const;
  const Value& operator[](const char* key) const { return (*this)[QString::fromUtf8(key)]; }
  // Array element; missing when out of range or this is no array.
  const Value& at(size_t index) const;
  bool contains(const QString& key) const;
  // Number of array elements or object members, 0 otherwise.
  size_t size() const;

  // Mutation; turns a missing or null value into an empty object or array first.
  void insert(const QString& key, Value value);
  void remove(const QString& key);
  void append(Value value);
  ValueObject& mutableObject();
  ValueArray& mutableArray();

  // Structural equality: same kind and same contents. Int 1, Double 1, Decimal 1 and
  // Bool true are four different values; Decimal 1.50 equals Decimal 1.5.
  friend bool operator==(const Value& a, const Value& b);

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  // Alternatives in the order of Kind. Containers sit behind shared pointers (Value is
  // incomplete here) and are detached before a write.
  using Storage = std::variant<std::monostate, NullTag, bool, int64_t, double, Decimal, QString, QByteArray,
                               QUrl, QDateTime, std::shared_ptr<ValueArray>, std::shared_ptr<ValueObject>>;
  explicit Value(Storage storage) : storage_(std::move(storage)) {}
  Storage storage_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_VALUE_H_
