// The text-recognition preferences and what each reads as when the user never set it.
//
// The recogniser, the settings panes and the preference bindings all read a key that has
// neither a stored nor a registered value from this one table, so a fresh user sees in the
// panes exactly what the recogniser does: "en-US", language guessing on, accurate
// recognition on, language correction off.
//
// Thread-safe: constants.

#ifndef QUILLDESK_FOUNDATION_RECOGNITION_DEFAULTS_H_
#define QUILLDESK_FOUNDATION_RECOGNITION_DEFAULTS_H_

#include <QString>

#include "platform/kit/value.h"

namespace qd {

inline const QString kVisionLanguageKey = QStringLiteral("VisionLanguage");
inline const QString kVisionGuessLanguageKey = QStringLiteral("VisionGuessLanguage");
inline const QString kVisionBestKey = QStringLiteral("VisionBest");
inline const QString kVisionLangCorrectionKey = QStringLiteral("VisionLangCorrection");

// The fallback of one of the four keys above; missing for any other key.
Value recognitionFallback(const QString& key);

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_RECOGNITION_DEFAULTS_H_
