// LibrarySyncState: what this device keeps of one open library for syncing — the workspace
// id, this device's status (client id, file and asset indexes), the package's folders, the
// storage extension, the lock on the local storage folder and the serial queue on which this
// device's own files are written.
//
// Made while the library opens, before its local store, it decides whether this device goes
// on from its saved progress or starts its local store afresh: a missing or unreadable
// status, a status of an older database version, a missing store file or a forced rebuild
// delete the local storage folder and begin a new status with a new client id. The sync
// observer that collects local changes and applies remote ones works on this state.
//
// Main thread only, except the write queue's work.

#ifndef QUILLDESK_LIBRARY_LIBRARY_SYNC_STATE_H_
#define QUILLDESK_LIBRARY_LIBRARY_SYNC_STATE_H_

#include <QString>
#include <QUrl>
#include <memory>

#include "platform/kit/serial_queue.h"
#include "sync/local_storage.h"
#include "sync/sync_status.h"

namespace qd {

class LibrarySyncState {
 public:
  // Nothing, and error set, when the local storage folder is locked by another opening of
  // the library (this process or another) or cannot be used.
  static std::unique_ptr<LibrarySyncState> open(const QUrl& libraryUrl, bool forceRebuild, QString* error);
  ~LibrarySyncState();
  LibrarySyncState(const LibrarySyncState&) = delete;
  LibrarySyncState& operator=(const LibrarySyncState&) = delete;

  const QString& workspaceId() const { return workspaceId_; }
  const QString& localClientId() const { return status_.localClientId; }
  SyncStatus& status() { return status_; }
  const QUrl& statusFileUrl() const { return statusFileUrl_; }
  const QUrl& localStorageUrl() const { return localStorageUrl_; }
  QUrl databaseFileUrl() const;
  const QUrl& transactionsFolderUrl() const { return transactionsFolderUrl_; }
  const QUrl& filesFolderUrl() const { return filesFolderUrl_; }
  const QUrl& localFilesFolderUrl() const { return localFilesFolderUrl_; }
  // ".dat" for packages of API version 3 or later, "" before.
  const QString& extForStorage() const { return extForStorage_; }
  // The local store starts empty and is filled from the package's change log.
  bool freshBuild() const { return freshBuild_; }
  void setFreshBuild(bool fresh) { freshBuild_ = fresh; }
  // This device's file writes, one at a time.
  SerialQueue& queue() { return *queue_; }

  // Queues a write of the status as it is now.
  void queueStatusWrite();

 private:
  LibrarySyncState() = default;

  QUrl libraryUrl_;
  QString workspaceId_;
  SyncStatus status_;
  QUrl localStorageUrl_;
  QUrl statusFileUrl_;
  QUrl transactionsFolderUrl_;
  QUrl filesFolderUrl_;
  QUrl localFilesFolderUrl_;
  QString extForStorage_;
  bool freshBuild_ = false;
  std::unique_ptr<LocalStorageLock> lock_;
  // Declared after the lock: queued writes (the status after a stored asset) finish before
  // the lock is released.
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_LIBRARY_SYNC_STATE_H_
