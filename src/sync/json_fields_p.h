// Internal to src/sync: typed members of the JSON records the library files hold, read the
// way a strict decoder reads them, with a message that names the member at fault.

#ifndef QUILLDESK_SYNC_JSON_FIELDS_P_H_
#define QUILLDESK_SYNC_JSON_FIELDS_P_H_

#include "platform/kit/value.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace qd {

// An integer as a JSON decoder takes one: an integer literal, or a number with an all-zero
// fraction ("5.0") within 64 bits.
std::optional<int64_t> jsonInteger(const Value& value);

// Reads members of one object; the first failure is kept in error() and later reads
// return defaults, so a decoder can read every member and check once.
class JsonFieldReader {
 public:
  explicit JsonFieldReader(const Value& object);

  int64_t requiredInteger(const QString& key);
  QString requiredString(const QString& key);
  // Missing or null give nothing; another kind is an error.
  std::optional<int64_t> optionalInteger(const QString& key);
  std::optional<QString> optionalString(const QString& key);
  const Value& requiredObject(const QString& key);

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

 private:
  const Value& member(const QString& key, bool required);
  void fail(const QString& message);

  const Value& object_;
  QString error_;
};

// url with one more path component, with or without a trailing "/" on url.
QUrl appendingPathComponent(const QUrl& url, const QString& component);

}  // namespace qd

#endif  // QUILLDESK_SYNC_JSON_FIELDS_P_H_
