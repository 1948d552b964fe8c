// UserDefaults: the application-wide preferences. Every preference key of the system is
// read and written here, over one INI file.
//
// A read answers, in this order, the stored value, the registered default, the caller's
// fallback. Values are kept as JSON text, so null, Bool, Int, Double, String, arrays and
// objects read back as the kind that was written (except that a Double with no fraction
// reads back as Int). Decimal, Date, Url and Bytes are stored as their text (decimal text,
// ISO 8601 in UTC, the encoded URL, base64) and read back as String; decimalValue() and
// dateValue() read the first two back as their kind. Hand-edited text that is no JSON
// reads as a String.
//
// Thread-safe: any thread may read and write. Every write reaches the file at once, so a
// crash loses no preference. changed() is emitted on the writing thread after the write.

#ifndef QUILLDESK_PLATFORM_KIT_USER_DEFAULTS_H_
#define QUILLDESK_PLATFORM_KIT_USER_DEFAULTS_H_

#include "platform/kit/value.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace qd {

class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // Defaults over the INI file at filePath (created on the first write).
  explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
  ~UserDefaults() override;
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The process-wide instance. Its file is the one given to setStandardFile, else the
  // environment variable QUILLDESK_DEFAULTS_FILE, else "defaults.ini" in the
  // application's configuration folder.
  static UserDefaults& standard();
  // Points the standard instance at another file (tests use a temporary one). The instance
  // stays the same object, so references to it remain valid; registered defaults are kept.
  static void setStandardFile(const QString& filePath);

  QString filePath() const;

  // Adds to (or replaces entries of) the registered-defaults layer. Registering emits no
  // changed(): it happens at start-up, before anyone listens.
  void registerDefaults(const ValueObject& defaults);

  // True when a value is stored under key; registered defaults do not count.
  bool contains(const QString& key) const;
  // Every key with a stored value, and what it holds: the whole preferences as they are
  // on disk, without the registered defaults.
  ValueObject storedValues() const;
  // Stored value, else registered default, else fallback.
  Value value(const QString& key, const Value& fallback = Value()) const;

  // Typed readers over value(); a value of another kind (or unreadable text) counts as
  // absent and gives the registered default of that kind, else the fallback.
  bool boolValue(const QString& key, bool fallback = false) const;
  int64_t intValue(const QString& key, int64_t fallback = 0) const;
  double doubleValue(const QString& key, double fallback = 0) const;
  QString stringValue(const QString& key, const QString& fallback = {}) const;
  std::optional<Decimal> decimalValue(const QString& key) const;
  QDateTime dateValue(const QString& key) const;
  ValueArray arrayValue(const QString& key) const;
  ValueObject objectValue(const QString& key) const;

  // Stores value under key; a missing value removes the key. Emits changed(key) when the
  // stored value differs from before.
  void setValue(const QString& key, const Value& value);
  // Removes the stored value, so reads fall back to the registered default. Emits
  // changed(key) when something was stored.
  void remove(const QString& key);

 Q_SIGNALS:
  void changed(const QString& key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_USER_DEFAULTS_H_
