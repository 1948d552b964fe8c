// One device of the sync simulation: its own local storage folder (local store and status)
// over a package folder, the library's sync observer over its main context, and a journal
// of its edits. It opens the way a library opens: on from a usable status, else a fresh
// local store with a new client id that is filled from the package.
//
// Main thread only; a sync run serves the main thread while it saves.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_SIM_DEVICE_H_
#define QUILLDESK_TOOLS_SYNCTOOL_SIM_DEVICE_H_

#include "edit_journal.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/object_context.h"
#include "store_dump.h"
#include "sync/remote_changes.h"
#include "sync/sync_data_observer.h"
#include "sync/unfinished_imports.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace qd::synctool {

// Edits beyond the ordinary ones: rows removed from the store outright, and imports that
// leave a document busy until a later step of the device finishes it.
struct ExtraEdits {
  bool removals = false;
  bool imports = false;
};

class SimDevice {
 public:
  // folder holds the device's local storage and journal; packageUrl is the package as this
  // device sees it.
  SimDevice(QString folder, QUrl packageUrl);
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  // Opens the local storage; a fresh one gets the client id newClientId gives.
  void open(const std::function<QString()>& newClientId);
  // Saves what is unsaved, writes what is collected and closes.
  void close();
  bool isOpen() const { return observer_ != nullptr; }
  // Closes, removes the local storage and opens it afresh.
  void rebuild(const std::function<QString()>& newClientId);

  // Reports the main context's changes, so they become this device's next file.
  void report();
  // Saves the main context to the store; false when the save failed.
  bool save();
  // One sync run; the number of files it applied.
  int64_t sync();

  // Stores bytes as this device's next asset file; its asset URL.
  std::optional<QString> storeAsset(const QByteArray& data, const QString& name, const QString& type);

  void setExtraEdits(ExtraEdits extra) { extra_ = extra; }
  const ExtraEdits& extraEdits() const { return extra_; }
  // This device's imports in progress, noted in its local storage.
  UnfinishedImports& unfinishedImports() { return *unfinished_; }
  // The local storage folder, as a backup would copy it.
  QString localFolder() const;

  ObjectContext& moc() { return *moc_; }
  SyncDataObserverCRDT& observer() { return *observer_; }
  const QString& clientId() const { return clientId_; }
  StoreDump dump() { return dumpStore(*moc_); }
  QString journalPath() const;

 private:
  const QString folder_;
  const QUrl packageUrl_;
  QString clientId_;
  EditJournal journal_;
  SerialQueue queue_{QStringLiteral("com.vxledra.sync.write")};
  std::unique_ptr<ObjectContext> moc_;
  std::unique_ptr<SyncDataObserverCRDT> observer_;
  std::unique_ptr<UnfinishedImports> unfinished_;
  ExtraEdits extra_;
  int journalObserverId_ = 0;
};

// The simulation's package info: workspace id and transaction file extension.
inline const QString kSimulationWorkspaceId = QStringLiteral("simulation0workspace000000");

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_SIM_DEVICE_H_
