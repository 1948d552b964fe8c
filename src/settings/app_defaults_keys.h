// The keys of the application-wide preferences of text recognition, PDF handling and sync,
// named as the keys they hold (OCRLanguages holds "languages").
//
// Thread-safe: constants.

#ifndef QUILLDESK_SETTINGS_APP_DEFAULTS_KEYS_H_
#define QUILLDESK_SETTINGS_APP_DEFAULTS_KEYS_H_

#include <QString>

#include "foundation/recognition_defaults.h"

namespace qd {

struct AppDefaultsKey {
  static inline const QString AppUserDefaultsVersion = QStringLiteral("AppUserDefaultsVersion");
  static inline const QString SidebarVisible = QStringLiteral("SidebarVisible");
  static inline const QString VisionLanguage = kVisionLanguageKey;
  static inline const QString VisionGuessLanguage = kVisionGuessLanguageKey;
  static inline const QString VisionBest = kVisionBestKey;
  static inline const QString VisionLangCorrection = kVisionLangCorrectionKey;
  static inline const QString OCRLanguages = QStringLiteral("languages");
  static inline const QString OCREngine = QStringLiteral("OCREngine");
  static inline const QString ScreenshotOrderOut = QStringLiteral("ScreenshotOrderOut");
  static inline const QString SqueezeMode = QStringLiteral("SqueezeMode");
  static inline const QString SqueezeModeDefinitions = QStringLiteral("SqueezeModeDefinitions");
  static inline const QString LimitPageSize = QStringLiteral("LimitPageSize");
  static inline const QString InsertNewPagesOnTop = QStringLiteral("InsertNewPagesOnTop");
  static inline const QString SaveAsPDFA = QStringLiteral("SaveAsPDFA");
  static inline const QString SaveAsPDFLinearized = QStringLiteral("SaveAsPDFLinearized");
  static inline const QString SyncIgnoreTimeInterval = QStringLiteral("SyncIgnoreTimeInterval");
  static inline const QString SyncIgnoreWindowActive = QStringLiteral("SyncIgnoreWindowActive");
  static inline const QString SyncIgnoreFileChanges = QStringLiteral("SyncIgnoreFileChanges");
};

// The notification whose "object" (userInfo) becomes the value of "languages"; one without
// an object removes the stored value.
inline const QString kLumoOCRDidUpdateLanguages = QStringLiteral("LumoOCRDidUpdateLanguages");

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_APP_DEFAULTS_KEYS_H_
