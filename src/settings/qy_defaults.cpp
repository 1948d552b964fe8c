/*
 * Maps typed preferences to keys of the standard user defaults. Getters read the store on each
 * call; setters write to it and emit nothing themselves. Announcing starts from the store instead:
 * its changed signal runs keyChanged, which finds the property through propertyOf and fires its
 * change signal. A setter's own write is thus announced along the same path as a write from
 * elsewhere.
 */
#include "settings/qy_defaults.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include "foundation/recognition_defaults.h"
#include "platform/kit/user_defaults.h"

namespace qd {
namespace {

// Saved values are found only under these exact strings; a renamed key would leave the user's
// earlier choice unread.
const QString kBeta = QStringLiteral("Beta");
const QString kReminderActive = QStringLiteral("ReminderActive");
const QString kReminderEndOf = QStringLiteral("ReminderEndOf");
const QString kReminderPeriod = QStringLiteral("ReminderPeriod");

UserDefaults& store() { return UserDefaults::standard(); }

bool flag(const QString& key, bool fallback) { return store().boolValue(key, fallback); }
// The fallback is looked up by key, so no default for a recognition switch is written in this
// file.
bool recognitionFlag(const QString& key) { return flag(key, recognitionFallback(key).toBool()); }
// Reads as 0 when the key has neither a stored nor a registered value.
int number(const QString& key) { return int(store().intValue(key, 0)); }

// Property name per key, for announcing changes.
const char* propertyOf(const QString& key) {
  // The names must match the Q_PROPERTY declarations letter for letter, as keyChanged looks them
  // up by text. A new preference needs its line here, or its changes go unannounced.
  if (key == kBeta) return "beta";
  if (key == kReminderActive) return "reminderActive";
  if (key == kReminderEndOf) return "reminderEndOf";
  if (key == kReminderPeriod) return "reminderPeriod";
  if (key == kVisionLanguageKey) return "language";
  if (key == kVisionGuessLanguageKey) return "guessLanguage";
  if (key == kVisionBestKey) return "bestRecognition";
  if (key == kVisionLangCorrectionKey) return "languageCorrection";
  return nullptr;
}

}  // namespace

QyDefaults::QyDefaults(QObject* parent) : QObject(parent) {
  // The context object makes a write on another thread arrive queued on this one.
  connect(&store(), &UserDefaults::changed, this, &QyDefaults::keyChanged);
}

bool QyDefaults::beta() const { return flag(kBeta, false); }
// Unlike beta, this is on until something else is stored or registered.
bool QyDefaults::reminderActive() const { return flag(kReminderActive, true); }
int QyDefaults::reminderEndOf() const { return number(kReminderEndOf); }
int QyDefaults::reminderPeriod() const { return number(kReminderPeriod); }
QString QyDefaults::language() const {
  return store().stringValue(kVisionLanguageKey, recognitionFallback(kVisionLanguageKey).toString());
}
bool QyDefaults::guessLanguage() const { return recognitionFlag(kVisionGuessLanguageKey); }
bool QyDefaults::bestRecognition() const { return recognitionFlag(kVisionBestKey); }
bool QyDefaults::languageCorrection() const { return recognitionFlag(kVisionLangCorrectionKey); }

// The setters do not compare with the old value, and callers should expect the change signal to
// come through keyChanged, not from the setter.
void QyDefaults::setBeta(bool value) { store().setValue(kBeta, Value(value)); }
void QyDefaults::setReminderActive(bool value) { store().setValue(kReminderActive, Value(value)); }
void QyDefaults::setReminderEndOf(int value) { store().setValue(kReminderEndOf, Value(value)); }
void QyDefaults::setReminderPeriod(int value) { store().setValue(kReminderPeriod, Value(value)); }
void QyDefaults::setLanguage(const QString& value) { store().setValue(kVisionLanguageKey, Value(value)); }
void QyDefaults::setGuessLanguage(bool value) { store().setValue(kVisionGuessLanguageKey, Value(value)); }
void QyDefaults::setBestRecognition(bool value) { store().setValue(kVisionBestKey, Value(value)); }
void QyDefaults::setLanguageCorrection(bool value) { store().setValue(kVisionLangCorrectionKey, Value(value)); }

void QyDefaults::keyChanged(const QString& key) {
  const char* name = propertyOf(key);
  // The store also reports keys that belong to no property here; those are dropped.
  if (!name) return;
  const QMetaProperty property = metaObject()->property(metaObject()->indexOfProperty(name));
  // Firing through the meta-object avoids a second table of signals: "ReminderEndOf" gives
  // "reminderEndOf", whose declaration names reminderEndOfChanged. The invoke passes no arguments,
  // so the change signals must take none.
  property.notifySignal().invoke(this);
}

}  // namespace qd
