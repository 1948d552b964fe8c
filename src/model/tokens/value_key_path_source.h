// A dictionary value read by key path, the way records are read: "key" or "key.member...",
// each part one member deeper; missing where a part is absent.
//
// Thread-safe for reading: the value is held by copy.

#ifndef QUILLDESK_MODEL_TOKENS_VALUE_KEY_PATH_SOURCE_H_
#define QUILLDESK_MODEL_TOKENS_VALUE_KEY_PATH_SOURCE_H_

#include "platform/kit/value.h"
#include "platform/store/predicate.h"

#include <QStringList>

namespace qd {

class ValueKeyPathSource : public KeyValueSource {
 public:
  explicit ValueKeyPathSource(Value value) : value_(std::move(value)) {}

  Value valueForKeyPath(const QString& keyPath) const override {
    Value current = value_;
    for (const QString& member : keyPath.split(QLatin1Char('.'))) current = Value(current[member]);
    return current;
  }

 private:
  Value value_;
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_VALUE_KEY_PATH_SOURCE_H_
