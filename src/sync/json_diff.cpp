/*
 * Works out what changed between two JSON objects by walking them together. jsonDiff parses the
 * bytes and hands over to diffJSONObjects, which notes removed keys first, then new and changed
 * ones, calling itself for nested objects and asking jsonValuesEqual about other values. An absent
 * result can mean either no change or no usable new object, so a caller that must tell them apart
 * has to check the new bytes itself.
 */
#include "sync/json_diff.h"

#include "foundation/json.h"

namespace qd {

namespace {

// Booleans count as the numbers 0 and 1, as the platform's number objects compare them.
std::optional<Decimal> numericValue(const Value& value) {
  if (value.isBool()) return Decimal(value.toBool() ? 1 : 0);
  if (value.isNumber()) return value.asDecimal();
  return std::nullopt;
}

}  // namespace

std::optional<QByteArray> jsonBytes(const Value& value) {
  if (value.isBytes()) return value.toBytes();
  // Text-typed JSON attributes hold the same JSON as UTF-8.
  if (value.isString()) return value.toString().toUtf8();
  return std::nullopt;
}

std::optional<ValueObject> parsedObject(const std::optional<QByteArray>& bytes) {
  if (!bytes) return std::nullopt;
  const std::optional<Value> parsed = parseJSON(*bytes);
  if (!parsed || !parsed->isObject()) return std::nullopt;
  return parsed->toObject();
}

std::optional<ValueObject> jsonDiff(const std::optional<QByteArray>& oldBytes,
                                    const std::optional<QByteArray>& newBytes) {
  if (!newBytes) return std::nullopt;
  const std::optional<ValueObject> newObject = parsedObject(newBytes);
  // Returns the new object as it is, so even an empty one comes back as {} and not as nothing.
  if (!oldBytes) return newObject;
  return diffJSONObjects(parsedObject(oldBytes), newObject);
}

std::optional<ValueObject> diffJSONObjects(const std::optional<ValueObject>& oldObject,
                                           const std::optional<ValueObject>& newObject) {
  if (!newObject) return std::nullopt;
  if (!oldObject) return newObject;
  ValueObject result;
  for (const auto& [key, oldValue] : *oldObject) {
    // Null marks a removal: from {A: 1, B: 2} to {B: 3} the result is {A: null, B: 3}.
    if (!newObject->contains(key)) result[key] = Value::null();
  }
  for (const auto& [key, newValue] : *newObject) {
    const auto old = oldObject->find(key);
    const Value oldValue = old == oldObject->end() ? Value() : old->second;
    if (newValue.isObject()) {
      // Passing no old object when the old value is of another kind makes the call return the new
      // object whole: 5 replaced by {A: true} gives {A: true}, while {A: true} grown to {A: true,
      // B: true} gives {B: true}.
      const std::optional<ValueObject> nested = diffJSONObjects(
          oldValue.isObject() ? std::optional<ValueObject>(oldValue.toObject()) : std::nullopt,
          newValue.toObject());
      if (nested && !nested->empty()) result[key] = Value(*nested);
    } else if (newValue.isNull() && oldValue.isNull()) {
      continue;
    } else if (!jsonValuesEqual(newValue, oldValue)) {
      result[key] = newValue;
    }
  }
  // Nothing instead of {} lets the enclosing call leave out a nested object that did not change.
  if (result.empty()) return std::nullopt;
  return result;
}

bool jsonValuesEqual(const Value& a, const Value& b) {
  if (a.isObject() && b.isObject()) {
    const ValueObject& left = a.toObject();
    const ValueObject& right = b.toObject();
    if (left.size() != right.size()) return false;
    // With equal sizes, finding each left key on the right is enough; no key can be extra there.
    for (const auto& [key, value] : left) {
      const auto other = right.find(key);
      if (other == right.end() || !jsonValuesEqual(value, other->second)) return false;
    }
    return true;
  }
  if (a.isArray() && b.isArray()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!jsonValuesEqual(a.at(i), b.at(i))) return false;
    }
    return true;
  }
  const std::optional<Decimal> left = numericValue(a);
  const std::optional<Decimal> right = numericValue(b);
  // Because true equals 1 here, saving 1 over true yields no change.
  if (left && right) return *left == *right;
  return a == b;
}

}  // namespace qd
