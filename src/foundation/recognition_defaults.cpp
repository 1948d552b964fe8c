/*
 * Compares the key with the four constants in turn and builds the fallback on each call; an
 * unknown key yields a default-constructed Value.
 */
#include "foundation/recognition_defaults.h"

namespace qd {

Value recognitionFallback(const QString& key) {
  if (key == kVisionLanguageKey) return Value(QStringLiteral("en-US"));
  if (key == kVisionGuessLanguageKey) return Value(true);
  if (key == kVisionBestKey) return Value(true);
  if (key == kVisionLangCorrectionKey) return Value(false);
  return Value();
}

}  // namespace qd
