/*
 * Converts values between the native Value type and the script engine by walking them recursively
 * in both directions. The way out is convert(), which counts its depth so that cyclic script
 * objects come to an end; the way in follows the kind of the Value and needs the engine to create
 * arrays, objects, dates and byte buffers.
 */
#include "import/js/js_value_conversion_p.h"

#include <QJSValueIterator>

#include <algorithm>
#include <cmath>

namespace qd {
namespace {

constexpr int kMaxDepth = 128;

Value valueFromNumber(double number) {
  // 2^63 itself does not fit; every double below it in magnitude that is whole does.
  constexpr double kInt64Bound = 9223372036854775808.0;
  // NaN and the infinities fail the first test and stay Double. 3.0 becomes Int 3 and 2.5 stays
  // Double; -2^63 stays Double as well, since both bounds are exclusive. The range must be checked
  // before the cast, which is undefined for a double outside it.
  if (std::isfinite(number) && std::trunc(number) == number && number > -kInt64Bound && number < kInt64Bound) {
    return Value(static_cast<int64_t>(number));
  }
  return Value(number);
}

Value convert(const QJSValue& value, int depth) {
  if (value.isBool()) return Value(value.toBool());
  if (value.isNumber()) return valueFromNumber(value.toNumber());
  if (value.isString()) return Value(value.toString());
  if (value.isNull()) return Value::null();
  // Functions, dates and arrays are objects to the engine too, so they must be handled before the
  // isObject() branch. The depth limit stops containers only, as plain values have returned
  // already. With o.self = o the outermost object has depth 0 and the one at depth 129 becomes
  // missing, so the innermost copy simply lacks the key.
  if (value.isUndefined() || value.isCallable() || depth > kMaxDepth) return Value();
  if (value.isDate()) return Value(value.toDateTime());
  if (value.isArray()) {
    ValueArray array;
    const int length = value.property(QStringLiteral("length")).toInt();
    array.reserve(static_cast<size_t>(std::max(length, 0)));
    for (int i = 0; i < length; ++i) {
      Value element = convert(value.property(static_cast<quint32>(i)), depth + 1);
      // An array keeps its positions: a hole or an undefined element reads as null.
      array.push_back(element.isMissing() ? Value::null() : std::move(element));
    }
    return Value(std::move(array));
  }
  if (value.isObject()) {
    ValueObject object;
    QJSValueIterator it(value);
    while (it.hasNext()) {
      it.next();
      Value member = convert(it.value(), depth + 1);
      if (!member.isMissing()) object.emplace(it.name(), std::move(member));
    }
    return Value(std::move(object));
  }
  return Value();
}

}  // namespace

QJSValue scriptValueFromValue(QJSEngine& engine, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Missing:
      return QJSValue(QJSValue::UndefinedValue);
    case Value::Kind::Null:
      return QJSValue(QJSValue::NullValue);
    case Value::Kind::Bool:
      return QJSValue(value.toBool());
    case Value::Kind::Int:
      // Script numbers are doubles, so an Int arrives exactly up to 2^53 in magnitude;
      // 9007199254740993 arrives as 9007199254740992.
      return QJSValue(static_cast<double>(value.toInt()));
    case Value::Kind::Double:
      return QJSValue(value.toDouble());
    case Value::Kind::Decimal:
      return QJSValue(value.asDecimal()->toDouble());
    case Value::Kind::String:
      return QJSValue(value.toString());
    case Value::Kind::Bytes:
      return engine.toScriptValue(value.toBytes());
    case Value::Kind::Url:
      return QJSValue(value.toUrl().toString(QUrl::FullyEncoded));
    case Value::Kind::Date:
      return engine.toScriptValue(value.toDate());
    case Value::Kind::Array: {
      const ValueArray& array = value.toArray();
      QJSValue result = engine.newArray(static_cast<uint>(array.size()));
      for (size_t i = 0; i < array.size(); ++i) {
        result.setProperty(static_cast<quint32>(i), scriptValueFromValue(engine, array[i]));
      }
      return result;
    }
    case Value::Kind::Object: {
      QJSValue result = engine.newObject();
      for (const auto& [key, member] : value.toObject()) {
        result.setProperty(key, scriptValueFromValue(engine, member));
      }
      return result;
    }
  }
  // Each case above returns, so only a kind without a case gets here.
  return QJSValue(QJSValue::UndefinedValue);
}

Value valueFromScriptValue(const QJSValue& value) { return convert(value, 0); }

}  // namespace qd
