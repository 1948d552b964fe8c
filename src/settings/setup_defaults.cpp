/*
 * Prepares a preference store in a fixed order: dump it, upgrade it when its layout number is
 * below 2, register fallback values, dump it again, then load the squeeze definitions. The upgrade
 * registers its own fallbacks first and copies the resulting values into the stored layer
 * afterwards, so the copy relies on that registration. The steps work on the store passed in,
 * except the languages observer, which writes to the standard one.
 */
#include "settings/setup_defaults.h"

#include <mutex>

#include "pdf/smart_pdf_squeeze_mode.h"
#include "platform/kit/log.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/user_defaults.h"
#include "settings/app_defaults_keys.h"
#include "uikit/shared_user_defaults_controller.h"

namespace qd {
namespace {

constexpr int kCurrentLayout = 2;

void logInfo(const QString& message) {
  LumoLog::shared().logLevel(kLogInfo, __FILE__, "setupDefaults()", __LINE__, std::nullopt, message);
}

// Stores the values the user had through the registration layer into the stored layer,
// so they survive once the upgrade's registrations are no longer made.
void copyIntoStoredLayer(UserDefaults& defaults) {
  using K = AppDefaultsKey;
  // Writes in every case, so the key holds an explicit true or false after the upgrade.
  const auto copyBool = [&](const QString& key) { defaults.setValue(key, Value(defaults.boolValue(key))); };
  // Skips a key that yields no value, so the upgrade doesn't store an empty entry for it.
  const auto copyPresent = [&](const QString& key) {
    const Value value = defaults.value(key);
    if (!value.isNone()) defaults.setValue(key, value);
  };
  copyBool(K::SidebarVisible);
  copyBool(K::VisionBest);
  copyBool(K::VisionLangCorrection);
  copyPresent(K::VisionLanguage);
  defaults.setValue(K::OCREngine, Value(defaults.intValue(K::OCREngine)));
  copyPresent(K::OCRLanguages);
  copyBool(K::ScreenshotOrderOut);
  copyPresent(K::SqueezeMode);
  copyPresent(K::SqueezeModeDefinitions);
}

void upgrade(UserDefaults& defaults) {
  using K = AppDefaultsKey;
  defaults.setValue(K::AppUserDefaultsVersion, Value(kCurrentLayout));
  // Must come before the copy below: a user who never chose a Vision language gets "en-US" from
  // here, and the copy then makes it a stored value.
  defaults.registerDefaults({{K::SidebarVisible, Value(true)},
                             {K::VisionGuessLanguage, Value(true)},
                             {K::VisionBest, Value(true)},
                             {K::VisionLangCorrection, Value(false)},
                             {K::VisionLanguage, Value(QStringLiteral("en-US"))},
                             {K::OCRLanguages, Value(QStringLiteral("eng"))}});
  copyIntoStoredLayer(defaults);
}

void addLanguagesObserverOnce() {
  // The flag is per process, not per store, so a second set-up with another store adds no second
  // observer.
  static std::once_flag once;
  std::call_once(once, [] {
    NotificationCenter::defaultCenter().addObserver(
        kLumoOCRDidUpdateLanguages, nullptr,
        [](const Notification& notification) {
          const auto object = notification.userInfo.find(QStringLiteral("object"));
          // A notification without an "object" entry writes an empty Value in place of the
          // languages.
          UserDefaults::standard().setValue(AppDefaultsKey::OCRLanguages,
                                            object == notification.userInfo.end() ? Value() : object->second);
        },
        NotificationCenter::Delivery::MainThread);
  });
}

}  // namespace

void setupDefaults(UserDefaults& defaults) {
  using K = AppDefaultsKey;
  logInfo(QStringLiteral("Setup user defaults"));
  dumpUserDefaults(defaults);
  // A stored layout of 1 runs the upgrade; a stored 2 skips it, so later choices of the user
  // aren't overwritten by another copy.
  if (defaults.intValue(K::AppUserDefaultsVersion) < kCurrentLayout) upgrade(defaults);
  defaults.registerDefaults({{K::SidebarVisible, Value(true)},
                             {K::VisionBest, Value(true)},
                             {K::VisionLangCorrection, Value(false)},
                             {K::OCRLanguages, Value(QStringLiteral("eng"))},
                             {K::LimitPageSize, Value(0)}});
  // Every write reaches the file at once; there is nothing left to synchronise.
  logInfo(QStringLiteral("Setup user defaults (after updates)"));
  dumpUserDefaults(defaults);
  SmartPDFSqueezeMode::readStoredDefinitions(defaults);
  // Registers the languages in force now as the fallback: if the key holds "deu", "deu" replaces
  // the "eng" registered above.
  defaults.registerDefaults(
      {{K::OCRLanguages,
        Value(defaults.contains(K::OCRLanguages) ? defaults.stringValue(K::OCRLanguages) : QStringLiteral("eng"))}});
  addLanguagesObserverOnce();
}

void setupDefaults() { setupDefaults(UserDefaults::standard()); }

}  // namespace qd
