/*
 * Keeps preferences as JSON text in an INI file, with a layer of registered defaults in memory
 * beneath it. A write encodes the value, compares it with the stored text, then stores and syncs
 * it under the instance's mutex; the warning and the signal follow once the lock is released.
 * Typed reads go through Impl::firstReadable, which decodes the stored text and turns to the
 * registered default when the reader rejects it. The shared instance and its path have a mutex of
 * their own.
 */
#include "platform/kit/user_defaults.h"

#include "platform/kit/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>

namespace qd {

namespace {

// Kinds that JSON lacks become strings here, and nothing in the text marks them. fromJson
// therefore cannot tell them from real strings, and the typed readers have to parse them again.
QJsonValue toJson(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Missing:
    case Value::Kind::Null: return QJsonValue(QJsonValue::Null);
    case Value::Kind::Bool: return value.toBool();
    case Value::Kind::Int: return static_cast<qint64>(value.toInt());
    case Value::Kind::Double: return value.toDouble();
    // The kind is Decimal in this case, so asDecimal() holds a value to dereference.
    case Value::Kind::Decimal: return value.asDecimal()->toString();
    case Value::Kind::String: return value.toString();
    case Value::Kind::Bytes: return QString::fromLatin1(value.toBytes().toBase64());
    case Value::Kind::Url: return value.toUrl().toString(QUrl::FullyEncoded);
    case Value::Kind::Date: return value.toDate().toUTC().toString(Qt::ISODateWithMs);
    case Value::Kind::Array: {
      QJsonArray array;
      // A missing element becomes null rather than being dropped, so later elements keep their
      // index: 1, missing, 3 is written as [1,null,3]. In an object a missing member is left out,
      // since no position depends on it.
      for (const Value& element : value.toArray()) array.append(toJson(element));
      return array;
    }
    case Value::Kind::Object: {
      QJsonObject object;
      for (const auto& [key, member] : value.toObject()) {
        if (!member.isMissing()) object.insert(key, toJson(member));
      }
      return object;
    }
  }
  return QJsonValue(QJsonValue::Null);
}

Value fromJson(const QJsonValue& json) {
  switch (json.type()) {
    case QJsonValue::Bool: return Value(json.toBool());
    case QJsonValue::Double: {
      // Integers keep their 64 bits in QJsonValue; only real fractions come back as double.
      const QVariant number = json.toVariant();
      // The text 42 arrives as LongLong and gives an Int; 2.5 does not and gives a Double.
      if (number.typeId() == QMetaType::LongLong) return Value(static_cast<int64_t>(number.toLongLong()));
      return Value(json.toDouble());
    }
    case QJsonValue::String: return Value(json.toString());
    case QJsonValue::Array: {
      ValueArray array;
      for (const QJsonValue& element : json.toArray()) array.push_back(fromJson(element));
      return Value(std::move(array));
    }
    case QJsonValue::Object: {
      ValueObject object;
      const QJsonObject members = json.toObject();
      for (auto it = members.begin(); it != members.end(); ++it) object.emplace(it.key(), fromJson(it.value()));
      return Value(std::move(object));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined: return Value::null();
  }
  return Value::null();
}

// A stored entry is the JSON text of one value: "true", "42", "\"text\"", "[1,2]". QJsonDocument
// reads and writes only arrays and objects at the top, so the value travels in a one-element array.
QString encode(const Value& value) {
  const QByteArray text = QJsonDocument(QJsonArray{toJson(value)}).toJson(QJsonDocument::Compact);
  // Cuts off the brackets of the carrier array: "[true]" has 6 bytes, so 4 bytes from position 1
  // leave "true".
  return QString::fromUtf8(text.mid(1, text.size() - 2));
}

Value decode(const QVariant& stored) {
  // An INI file edited by hand may hold "a, b", which QSettings reads as a list.
  const QString text = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QLatin1Char(','))
                                                                  : stored.toString();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
  // Text that does not parse, or parses to anything but one element, is kept whole as a String.
  // "a,b" fails to parse; "1,2" parses as two elements and stays the text "1,2"; empty text gives
  // an array of none and stays empty text.
  if (error.error != QJsonParseError::NoError || document.array().size() != 1) return Value(text);
  return fromJson(document.array().first());
}

// The value stays readable in this process; the warning says why it is gone next time.
// Called outside the lock, since a log handler may read preferences.
void warnNotWritten(const QString& filePath) {
  LumoLog::shared().logLevel(kLogWarning, __FILE__, "UserDefaults::sync", __LINE__, std::nullopt,
                             QStringLiteral("Cannot write the preferences file %1").arg(filePath));
}

QString defaultStandardPath() {
  const QString fromEnvironment = qEnvironmentVariable("QUILLDESK_DEFAULTS_FILE");
  // A variable that is set but empty counts as not set.
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/defaults.ini");
}

// Where both mutexes are held, as in setStandardFile, this one is taken before the instance's own.
// Taking them in the other order elsewhere could deadlock.
std::mutex standardMutex;
UserDefaults* standardInstance = nullptr;  // GUARDED_BY(standardMutex), never destroyed
QString standardPathOverride;              // GUARDED_BY(standardMutex)

}  // namespace

// Methods ending in Locked expect the caller to hold the mutex. firstReadable takes it itself and
// must not be called with it held, since std::mutex is not recursive. open() takes no lock: the
// constructor runs before the object is shared, and setStandardFile already holds the mutex.
struct UserDefaults::Impl {
  mutable std::mutex mutex;
  std::unique_ptr<QSettings> settings;  // GUARDED_BY(mutex)
  ValueObject registered;               // GUARDED_BY(mutex)

  bool syncLocked() {
    settings->sync();
    return settings->status() == QSettings::NoError;
  }

  // Has to run before any other method, as settings is null until then. Opening another file
  // leaves the registered defaults alone.
  void open(const QString& filePath) { settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat); }

  // An absent key gives a missing value, which differs from a stored null; value() relies on that
  // difference.
  Value storedLocked(const QString& key) const {
    const QVariant stored = settings->value(key);
    return stored.isValid() ? decode(stored) : Value();
  }

  Value registeredLocked(const QString& key) const {
    const auto it = registered.find(key);
    return it == registered.end() ? Value() : it->second;
  }

  // The stored value if `read` accepts it, else the registered default if it does.
  template <typename Read>
  auto firstReadable(const QString& key, Read read) const -> decltype(read(Value())) {
    std::lock_guard lock(mutex);
    // This tests whether the reader gave an answer, not what the answer is: a stored false wins
    // over a registered true. Both layers are read under one lock, so no write can fall between
    // them.
    if (auto stored = read(storedLocked(key))) return stored;
    return read(registeredLocked(key));
  }
};

UserDefaults::UserDefaults(const QString& filePath, QObject* parent) : QObject(parent), impl_(new Impl) {
  impl_->open(filePath);
}

UserDefaults::~UserDefaults() = default;

// The path is chosen once, at the first call; a later change of the environment variable has no
// effect. The lock makes threads that race for the first call get the same instance.
UserDefaults& UserDefaults::standard() {
  std::lock_guard lock(standardMutex);
  if (!standardInstance) {
    standardInstance =
        new UserDefaults(standardPathOverride.isEmpty() ? defaultStandardPath() : standardPathOverride);
  }
  return *standardInstance;
}

// Before the first standard() call this only records the path; afterwards it also switches the
// live instance to the file. No changed() goes out for values that differ between the two files.
void UserDefaults::setStandardFile(const QString& filePath) {
  std::lock_guard lock(standardMutex);
  standardPathOverride = filePath;
  if (standardInstance) {
    std::lock_guard instanceLock(standardInstance->impl_->mutex);
    standardInstance->impl_->open(filePath);
  }
}

QString UserDefaults::filePath() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->settings->fileName();
}

void UserDefaults::registerDefaults(const ValueObject& defaults) {
  std::lock_guard lock(impl_->mutex);
  for (const auto& [key, value] : defaults) impl_->registered.insert_or_assign(key, value);
}

bool UserDefaults::contains(const QString& key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->settings->contains(key);
}

ValueObject UserDefaults::storedValues() const {
  std::lock_guard lock(impl_->mutex);
  ValueObject values;
  // storedLocked is used because the mutex is already held; value() would lock it a second time.
  for (const QString& key : impl_->settings->allKeys()) values[key] = impl_->storedLocked(key);
  return values;
}

// Only a missing value is rejected, so a stored null is returned and hides both the registered
// default and the fallback.
Value UserDefaults::value(const QString& key, const Value& fallback) const {
  return impl_->firstReadable(key, [](const Value& v) { return v.isMissing() ? std::nullopt : std::optional(v); })
      .value_or(fallback);
}

// A hand-edited yes is no JSON, decodes to the String "yes" and reads as true. Text that asBool
// does not know, such as maybe, leads on to the registered default.
bool UserDefaults::boolValue(const QString& key, bool fallback) const {
  return impl_->firstReadable(key, [](const Value& v) { return v.asBool(); }).value_or(fallback);
}

// A stored 2.5 has a fraction, so asInt rejects it and the registered default is tried.
int64_t UserDefaults::intValue(const QString& key, int64_t fallback) const {
  return impl_->firstReadable(key, [](const Value& v) { return v.asInt(); }).value_or(fallback);
}

// Accepting an Int matters here, because a Double written as 2.0 reads back as Int 2.
double UserDefaults::doubleValue(const QString& key, double fallback) const {
  return impl_->firstReadable(key, [](const Value& v) { return v.asDouble(); }).value_or(fallback);
}

// Strict about the kind: a hand-edited 42 without quotes decodes to an Int and counts as absent.
QString UserDefaults::stringValue(const QString& key, const QString& fallback) const {
  return impl_->firstReadable(key, [](const Value& v) {
                 return v.isString() ? std::optional(v.toString()) : std::nullopt;
               })
      .value_or(fallback);
}

std::optional<Decimal> UserDefaults::decimalValue(const QString& key) const {
  return impl_->firstReadable(key, [](const Value& v) { return v.asDecimal(); });
}

QDateTime UserDefaults::dateValue(const QString& key) const {
  return impl_
      ->firstReadable(key,
                      [](const Value& v) -> std::optional<QDateTime> {
                        // A stored date comes back as ISO text, while a registered default can
                        // still be a Date, so both forms are accepted. Other kinds give an empty
                        // text, which parses to an invalid date and is rejected.
                        const QDateTime date =
                            v.isDate() ? v.toDate() : QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
                        return date.isValid() ? std::optional(date) : std::nullopt;
                      })
      .value_or(QDateTime());
}

ValueArray UserDefaults::arrayValue(const QString& key) const {
  // Without the isArray() test, toArray() would answer an empty array for other kinds and hide the
  // registered default. objectValue tests its kind for the same reason.
  return impl_->firstReadable(key, [](const Value& v) {
                 return v.isArray() ? std::optional(v.toArray()) : std::nullopt;
               })
      .value_or(ValueArray());
}

ValueObject UserDefaults::objectValue(const QString& key) const {
  return impl_->firstReadable(key, [](const Value& v) {
                 return v.isObject() ? std::optional(v.toObject()) : std::nullopt;
               })
      .value_or(ValueObject());
}

void UserDefaults::setValue(const QString& key, const Value& value) {
  if (value.isMissing()) {
    // remove() takes the mutex itself, so it is called before this method locks.
    remove(key);
    return;
  }
  const QString text = encode(value);
  bool written = false;
  QString filePath;
  {
    // The lock ends before the warning and the signal. A directly connected slot runs on this
    // thread and may read or write preferences, which would deadlock if the mutex were still held.
    std::lock_guard lock(impl_->mutex);
    const QVariant before = impl_->settings->value(key);
    // The comparison is on the text, not the kind. The Bytes "abc" and the String "YWJj" have the
    // same stored form, so replacing one with the other writes nothing and emits nothing.
    if (before.isValid() && before.toString() == text) return;
    impl_->settings->setValue(key, text);
    written = impl_->syncLocked();
    // Copied under the lock, since setStandardFile may replace the settings object once it is
    // released.
    filePath = impl_->settings->fileName();
  }
  if (!written) warnNotWritten(filePath);
  // Emitted after a failed sync too, because reads in this process already see the new value.
  Q_EMIT changed(key);
}

void UserDefaults::remove(const QString& key) {
  bool written = false;
  QString filePath;
  {
    std::lock_guard lock(impl_->mutex);
    // Nothing stored means nothing to write and no signal, even when a registered default exists
    // for the key.
    if (!impl_->settings->contains(key)) return;
    impl_->settings->remove(key);
    written = impl_->syncLocked();
    filePath = impl_->settings->fileName();
  }
  if (!written) warnNotWritten(filePath);
  Q_EMIT changed(key);
}

}  // namespace qd
