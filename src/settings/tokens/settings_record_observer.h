// SettingsRecordObserver: tells the settings panes when the library's shared settings record
// changed in the main context, by a local edit or by changes sync merged, so every pane
// shows the stored values without ever writing them back. Main thread only.

#ifndef QUILLDESK_SETTINGS_TOKENS_SETTINGS_RECORD_OBSERVER_H_
#define QUILLDESK_SETTINGS_TOKENS_SETTINGS_RECORD_OBSERVER_H_

#include "model/settings_schema.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace qd {

class ObjectContext;

class SettingsRecordObserver : public QObject {
  Q_OBJECT

 public:
  // Observes moc, which must outlive the observer.
  explicit SettingsRecordObserver(ObjectContext& moc, QObject* parent = nullptr);
  ~SettingsRecordObserver() override;

  // The shared settings record, made (and saved) when the library has none.
  std::shared_ptr<SettingsSchema> record() const;

 Q_SIGNALS:
  // The keys whose values changed (all keys when the record came or went).
  void settingsChanged(const QStringList& keys, bool fromSync);

 private:
  ObjectContext& moc_;
  int observerId_ = -1;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_TOKENS_SETTINGS_RECORD_OBSERVER_H_
