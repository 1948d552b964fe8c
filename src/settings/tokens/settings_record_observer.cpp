/*
 * Filters the change notifications of an object context down to the shared settings record and
 * passes them on as one signal with the changed keys.
 */
#include "settings/tokens/settings_record_observer.h"

#include "platform/store/object_context.h"

namespace qd {

namespace {

// Both tests are needed: the entity name picks settings records, the uid the shared one among
// them.
bool isSharedSettings(const RecordPtr& record) {
  return record && record->entityName() == QLatin1String(SettingsSchema::kEntityName) &&
         record->primitiveValue(QStringLiteral("uid")).toString() == QLatin1String(SettingsSchema::kSharedUid);
}

}  // namespace

SettingsRecordObserver::SettingsRecordObserver(ObjectContext& moc, QObject* parent) : QObject(parent), moc_(moc) {
  observerId_ = moc_.addChangeObserver([this](const ChangeNotification& notification) {
    QStringList keys;
    bool whole = false;
    for (const auto* changes : {&notification.inserted, &notification.deleted}) {
      for (const RecordChange& change : *changes) whole = whole || isSharedSettings(change.record);
    }
    for (const RecordChange& change : notification.updated) {
      if (!isSharedSettings(change.record)) continue;
      for (const auto& [key, previous] : change.previousValues) keys.append(key);
    }
    // An insert or delete outranks single keys and is sent as an empty list, which receivers must
    // read as "all keys". Changes to other records send nothing.
    if (whole || !keys.isEmpty()) Q_EMIT settingsChanged(whole ? QStringList() : keys, notification.fromSync);
  });
}

// The callback captures this, so it must be removed before the object goes away.
SettingsRecordObserver::~SettingsRecordObserver() { moc_.removeObserver(observerId_); }

std::shared_ptr<SettingsSchema> SettingsRecordObserver::record() const { return SettingsSchema::qySingletonWithMoc(moc_); }

}  // namespace qd
