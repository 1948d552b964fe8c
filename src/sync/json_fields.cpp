/*
 * Reads typed members from one JSON object and remembers the first thing that went wrong. The read
 * methods fetch through member, then check the kind themselves and report through fail. An empty
 * error_ means success, so it is the only state that changes between calls. The reader keeps a
 * reference to the object, which must outlive it.
 */
#include "sync/json_fields_p.h"

namespace qd {

std::optional<int64_t> jsonInteger(const Value& value) {
  if (value.isInt()) return value.toInt();
  if (value.isDecimal()) {
    const std::optional<Decimal> decimal = value.asDecimal();
    // 5.0 gives 5, while 5.5 falls through to nothing.
    if (decimal && decimal->isInteger()) return decimal->toInt64();
  }
  return std::nullopt;
}

JsonFieldReader::JsonFieldReader(const Value& object) : object_(object) {
  if (!object.isObject()) fail(QStringLiteral("the top-level value is not an object"));
}

const Value& JsonFieldReader::member(const QString& key, bool required) {
  // Static because a reference to it is returned and must stay valid after the call.
  static const Value kMissing;
  // Once a read has failed the object is not touched again; this also covers a top-level value
  // that is no object.
  if (!ok()) return kMissing;
  const Value& value = object_[key];
  if (required && value.isNone()) fail(QStringLiteral("the key '%1' is missing").arg(key));
  return value;
}

void JsonFieldReader::fail(const QString& message) {
  // Later failures are dropped, so the message names the first cause. It must not be empty, or
  // ok() would still hold.
  if (ok()) error_ = message;
}

int64_t JsonFieldReader::requiredInteger(const QString& key) {
  const Value& value = member(key, true);
  if (!ok()) return 0;
  const std::optional<int64_t> integer = jsonInteger(value);
  if (!integer) fail(QStringLiteral("the key '%1' is not an integer").arg(key));
  // The 0 after a failure looks like a real value, so callers must check ok() before using it.
  return integer.value_or(0);
}

QString JsonFieldReader::requiredString(const QString& key) {
  const Value& value = member(key, true);
  if (ok() && !value.isString()) fail(QStringLiteral("the key '%1' is not a string").arg(key));
  return value.toString();
}

std::optional<int64_t> JsonFieldReader::optionalInteger(const QString& key) {
  const Value& value = member(key, false);
  // Absence is tested before the kind, so a missing member is not reported as a wrong one.
  if (!ok() || value.isNone()) return std::nullopt;
  const std::optional<int64_t> integer = jsonInteger(value);
  if (!integer) fail(QStringLiteral("the key '%1' is not an integer").arg(key));
  return integer;
}

std::optional<QString> JsonFieldReader::optionalString(const QString& key) {
  const Value& value = member(key, false);
  if (!ok() || value.isNone()) return std::nullopt;
  if (!value.isString()) {
    fail(QStringLiteral("the key '%1' is not a string").arg(key));
    return std::nullopt;
  }
  return value.toString();
}

const Value& JsonFieldReader::requiredObject(const QString& key) {
  // An object, not a missing value, so a second reader built on it passes the constructor's check.
  static const Value kEmpty = Value(ValueObject{});
  const Value& value = member(key, true);
  if (!ok()) return kEmpty;
  if (!value.isObject()) {
    fail(QStringLiteral("the key '%1' is not an object").arg(key));
    return kEmpty;
  }
  return value;
}

QUrl appendingPathComponent(const QUrl& url, const QString& component) {
  QUrl result = url;
  QString path = url.path();
  // Both "/Lib" and "/Lib/" lead to "/Lib/info.json" for the component "info.json".
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  result.setPath(path + component);
  return result;
}

}  // namespace qd
