/*
 * Implements Value as a variant whose index is its Kind, so the constructor that runs decides the
 * kind. The strict accessors look for exactly one alternative, while the tolerant readers convert
 * between kinds and read numeric text through Decimal. Copies of a Value share their array or
 * object; insert, remove and append reach it through mutableObject or mutableArray, which detach a
 * shared container first. Lookups that find nothing return references to static empty values
 * instead of failing.
 */
#include "platform/kit/value.h"

namespace qd {

namespace {

// Static, so the reference that operator[] and at() return outlives the call. This lets a chain
// such as v["a"]["b"] run through absent members and end in a missing value.
const Value& missingValue() {
  static const Value kMissing;
  return kMissing;
}

const ValueArray& emptyArray() {
  static const ValueArray kEmpty;
  return kEmpty;
}

const ValueObject& emptyObject() {
  static const ValueObject kEmpty;
  return kEmpty;
}

std::optional<Decimal> decimalFromText(const QString& text) {
  return Decimal::fromString(QStringView(text).trimmed());
}

}  // namespace

Value Value::null() { return Value(Storage(NullTag{})); }
Value::Value(bool b) : storage_(b) {}
// Storage has no int alternative; widening keeps int and int64_t the same kind.
Value::Value(int i) : storage_(static_cast<int64_t>(i)) {}
Value::Value(int64_t i) : storage_(i) {}
Value::Value(double d) : storage_(d) {}
Value::Value(const Decimal& d) : storage_(d) {}
Value::Value(const QString& s) : storage_(s) {}
// Without this overload a string literal would turn into a Bool, as the built-in pointer-to-bool
// conversion ranks before the one to QString.
Value::Value(const char* utf8) : storage_(QString::fromUtf8(utf8)) {}
Value::Value(const QByteArray& bytes) : storage_(bytes) {}
Value::Value(const QUrl& url) : storage_(url) {}
Value::Value(const QDateTime& date) : storage_(date) {}
Value::Value(ValueArray array) : storage_(std::make_shared<ValueArray>(std::move(array))) {}
Value::Value(ValueObject object) : storage_(std::make_shared<ValueObject>(std::move(object))) {}
Value::Value(std::initializer_list<std::pair<const QString, Value>> entries)
    : storage_(std::make_shared<ValueObject>(entries)) {}

bool Value::toBool(bool fallback) const {
  const bool* b = std::get_if<bool>(&storage_);
  return b ? *b : fallback;
}

int64_t Value::toInt(int64_t fallback) const {
  const int64_t* i = std::get_if<int64_t>(&storage_);
  return i ? *i : fallback;
}

double Value::toDouble(double fallback) const {
  const double* d = std::get_if<double>(&storage_);
  return d ? *d : fallback;
}

QString Value::toString(const QString& fallback) const {
  const QString* s = std::get_if<QString>(&storage_);
  return s ? *s : fallback;
}

QByteArray Value::toBytes() const {
  const QByteArray* b = std::get_if<QByteArray>(&storage_);
  return b ? *b : QByteArray();
}

QUrl Value::toUrl() const {
  const QUrl* u = std::get_if<QUrl>(&storage_);
  return u ? *u : QUrl();
}

QDateTime Value::toDate() const {
  const QDateTime* d = std::get_if<QDateTime>(&storage_);
  return d ? *d : QDateTime();
}

// The reference leads into the shared container, so it must not be kept beyond a change or the end
// of this value.
const ValueArray& Value::toArray() const {
  const auto* a = std::get_if<std::shared_ptr<ValueArray>>(&storage_);
  return a ? **a : emptyArray();
}

const ValueObject& Value::toObject() const {
  const auto* o = std::get_if<std::shared_ptr<ValueObject>>(&storage_);
  return o ? **o : emptyObject();
}

std::optional<Decimal> Value::asDecimal() const {
  switch (kind()) {
    case Kind::Int:
      return Decimal(std::get<int64_t>(storage_));
    case Kind::Double: {
      const Decimal d = Decimal::fromDouble(std::get<double>(storage_));
      // A NaN result counts as no number.
      return d.isNaN() ? std::nullopt : std::optional<Decimal>(d);
    }
    case Kind::Decimal:
      return std::get<Decimal>(storage_);
    case Kind::String:
      return decimalFromText(std::get<QString>(storage_));
    default:
      return std::nullopt;
  }
}

// Bool gives 1 or 0 here, although asDecimal and asDouble reject it. Doubles, Decimals and texts
// share one check through Decimal: "42" and 42.0 pass, 2.5 has a fraction and gives nothing.
std::optional<int64_t> Value::asInt() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Int:
      return std::get<int64_t>(storage_);
    case Kind::Double:
    case Kind::Decimal:
    case Kind::String: {
      const std::optional<Decimal> d = asDecimal();
      if (!d || !d->isInteger()) return std::nullopt;
      return d->toInt64();
    }
    default:
      return std::nullopt;
  }
}

std::optional<double> Value::asDouble() const {
  switch (kind()) {
    case Kind::Int:
      // Beyond 2^53 a double cannot hold each integer: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(std::get<int64_t>(storage_));
    case Kind::Double:
      return std::get<double>(storage_);
    case Kind::Decimal:
      return std::get<Decimal>(storage_).toDouble();
    case Kind::String: {
      const std::optional<Decimal> d = asDecimal();
      return d ? std::optional<double>(d->toDouble()) : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<bool> Value::asBool() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(storage_);
    case Kind::Int:
      return std::get<int64_t>(storage_) != 0;
    case Kind::Double:
      return std::get<double>(storage_) != 0;
    case Kind::Decimal:
      return !std::get<Decimal>(storage_).isZero();
    case Kind::String: {
      // Trimming and lower-casing let " Yes " count as true. Other numeric text is not accepted:
      // the String "2" gives nothing, while the Int 2 gives true.
      const QString s = std::get<QString>(storage_).trimmed().toLower();
      if (s == u"true" || s == u"yes" || s == u"1") return true;
      if (s == u"false" || s == u"no" || s == u"0") return false;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

const Value& Value::operator[](const QString& key) const {
  const ValueObject& object = toObject();
  const auto it = object.find(key);
  return it == object.end() ? missingValue() : it->second;
}

const Value& Value::at(size_t index) const {
  const ValueArray& array = toArray();
  // For other kinds toArray() is empty, so index 0 is already out of range and no kind check is
  // needed.
  return index < array.size() ? array[index] : missingValue();
}

bool Value::contains(const QString& key) const { return toObject().count(key) > 0; }

size_t Value::size() const {
  if (isArray()) return toArray().size();
  if (isObject()) return toObject().size();
  return 0;
}

// Any kind but an object is replaced by an empty object, so a String held before is lost. A shared
// map is copied first: after b = a, b.insert("x", 1) finds a use count of 2 and gives b its own
// map, leaving a as it was. Nested containers stay shared until they are written themselves. Do
// not hold the reference while this value is copied, since a write through it would then change
// both.
ValueObject& Value::mutableObject() {
  auto* o = std::get_if<std::shared_ptr<ValueObject>>(&storage_);
  if (!o) {
    storage_ = std::make_shared<ValueObject>();
    o = std::get_if<std::shared_ptr<ValueObject>>(&storage_);
  } else if (o->use_count() > 1) {
    *o = std::make_shared<ValueObject>(**o);
  }
  return **o;
}

// Follows the same steps as mutableObject, with the same limit on how long the reference may be
// held.
ValueArray& Value::mutableArray() {
  auto* a = std::get_if<std::shared_ptr<ValueArray>>(&storage_);
  if (!a) {
    storage_ = std::make_shared<ValueArray>();
    a = std::get_if<std::shared_ptr<ValueArray>>(&storage_);
  } else if (a->use_count() > 1) {
    *a = std::make_shared<ValueArray>(**a);
  }
  return **a;
}

// Taking the value by copy matters for v.insert("k", v): the parameter shares v's map, so v
// detaches before the assignment and never comes to contain itself.
void Value::insert(const QString& key, Value value) { mutableObject()[key] = std::move(value); }

void Value::remove(const QString& key) {
  // Checked first, because mutableObject() would turn another kind into an object, or copy a
  // shared map although there is nothing to erase.
  if (isObject() && contains(key)) mutableObject().erase(key);
}

void Value::append(Value value) { mutableArray().push_back(std::move(value)); }

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Array:
      // Containers are compared by content. Comparing storage_ would compare the shared pointers,
      // and two equal arrays built separately would differ.
      return a.toArray() == b.toArray();
    case Value::Kind::Object:
      return a.toObject() == b.toObject();
    default:
      return a.storage_ == b.storage_;
  }
}

}  // namespace qd
