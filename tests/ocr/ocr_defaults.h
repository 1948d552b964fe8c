// Sets recognition preferences for one test and removes them afterwards.

#ifndef QUILLDESK_TESTS_OCR_OCR_DEFAULTS_H_
#define QUILLDESK_TESTS_OCR_OCR_DEFAULTS_H_

#include "platform/kit/user_defaults.h"

#include <QStringList>

namespace qd::test {

class ScopedDefaults {
 public:
  ScopedDefaults(std::initializer_list<std::pair<QString, Value>> values) {
    for (const auto& [key, value] : values) {
      UserDefaults::standard().setValue(key, value);
      keys_ << key;
    }
  }
  ScopedDefaults(const ScopedDefaults&) = delete;
  ScopedDefaults& operator=(const ScopedDefaults&) = delete;
  ~ScopedDefaults() {
    for (const QString& key : keys_) UserDefaults::standard().remove(key);
  }

 private:
  QStringList keys_;
};

// German recognition alone, as a German user sets it up.
inline ScopedDefaults germanRecognition() {
  return ScopedDefaults{{QStringLiteral("VisionLanguage"), Value(QStringLiteral("de-DE"))},
                        {QStringLiteral("VisionGuessLanguage"), Value(false)}};
}

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_OCR_OCR_DEFAULTS_H_
