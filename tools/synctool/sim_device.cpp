/*
 * Takes a simulated device through opening, editing, syncing and closing. Opening either goes on
 * from the stored status or starts an empty store under a new client id. From then on a change
 * report from the context goes first to the journal and then to the sync observer, while a sync
 * run works on another queue and lets the main thread serve its save. Calls that use the context
 * or the observer belong between open and close.
 */
#include "sim_device.h"

#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "platform/store/context_operations.h"
#include "sync/asset_url.h"
#include "sync/local_storage.h"
#include "sync/sync_operation.h"
#include "sync/sync_status.h"

#include <QEventLoop>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qd::synctool {
namespace {

const QString kExtension = QStringLiteral(".dat");

}  // namespace

SimDevice::SimDevice(QString folder, QUrl packageUrl)
    : folder_(std::move(folder)),
      packageUrl_(std::move(packageUrl)),
      journal_(QDir(folder_).filePath(QStringLiteral("edits.log"))) {}

SimDevice::~SimDevice() {
  if (isOpen()) close();
}

QString SimDevice::localFolder() const { return QDir(folder_).filePath(QStringLiteral("local")); }
QString SimDevice::journalPath() const { return QDir(folder_).filePath(QStringLiteral("edits.log")); }

void SimDevice::open(const std::function<QString()>& newClientId) {
  const QDir local(localFolder());
  const QUrl statusUrl =
      QUrl::fromLocalFile(local.filePath(QStringLiteral("status-%1.json").arg(kDatabaseVersion)));
  const QString database = local.filePath(QStringLiteral("database-%1.sqlite").arg(kDatabaseVersion));
  std::optional<SyncStatus> status = readSyncStatus(statusUrl);
  // A status without its database would claim package files as applied that the new, empty store
  // never received, so it counts as no status.
  const bool fresh = !status || status->databaseVersion < kDatabaseVersion || !QFileInfo::exists(database);
  if (fresh) {
    clearLocalStorage(QUrl::fromLocalFile(localFolder()));
    QDir().mkpath(localFolder());
    status = SyncStatus{};
    status->localClientId = newClientId();
    status->libraryUrl = canonicalLibraryUrl(packageUrl_).toString();
    writeSyncStatus(statusUrl, *status);
  }
  clientId_ = status->localClientId;
  moc_ = createManagedObjectContext(database);
  observer_ = std::make_unique<SyncDataObserverCRDT>(
      SyncObserverSetup{packageUrl_, kSimulationWorkspaceId, *status, statusUrl, kExtension, fresh}, *moc_,
      queue_);
  // Before the observer's: a kill while it writes the file must find the edit noted.
  journalObserverId_ = moc_->addChangeObserver(
      [this](const ChangeNotification& report) { journal_.noteReport(report, clientId_); });
  observer_->addObservers();
  // As the library does when it opens: this device's own imports that a crash cut short.
  unfinished_ = std::make_unique<UnfinishedImports>(localFolder());
  resetUnfinishedImports(*moc_, *unfinished_);
}

void SimDevice::close() {
  // Saving comes first, while the journal and the observer still listen, so edits not yet reported
  // are still noted.
  save();
  observer_->removeObservers();
  moc_->removeObserver(journalObserverId_);
  observer_.reset();
  moc_.reset();
}

// The journal lies beside the local folder, not in it, so edits from before the rebuild stay on
// record.
void SimDevice::rebuild(const std::function<QString()>& newClientId) {
  close();
  clearLocalStorage(QUrl::fromLocalFile(localFolder()));
  open(newClientId);
}

void SimDevice::report() { moc_->processPendingChanges(); }

bool SimDevice::save() {
  moc_->processPendingChanges();
  if (moc_->save()) return false;
  journal_.noteSaved();
  return true;
}

int64_t SimDevice::sync() {
  // As a library's sync trigger does: files the package refused get another try.
  observer_->changeLog().retryPending();
  // The run's save waits for the main thread, which serves it until the run is over.
  QEventLoop loop;
  std::optional<RemoteApplyOutcome> outcome;
  observer_->syncQueue().async([&] {
    outcome = performSyncRun(*observer_, nullptr);
    // Queued, so a run that ends before exec begins leaves its quit event waiting instead of
    // losing it.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  observer_->changeLog().drain();
  return outcome ? outcome->filesApplied : 0;
}

std::optional<QString> SimDevice::storeAsset(const QByteArray& data, const QString& name,
                                             const QString& type) {
  const QUrl clientFolder =
      QUrl::fromLocalFile(QDir(observer_->filesFolderUrl().toLocalFile()).filePath(clientId_));
  // The status can lag behind the folder, so indexes with a file are skipped: with 4 in the status
  // and files 4 and 5 present, the asset gets 6 and the status moves to 7.
  int64_t index = observer_->changeLog().status().localAssetIndex;
  QString path;
  for (;; ++index) {
    path = numberedFolderURL(clientFolder, index, false, kExtension).toLocalFile();
    if (!QFileInfo::exists(path)) break;
  }
  observer_->changeLog().changeStatus([next = index + 1](SyncStatus& status) {
    status.localAssetIndex = std::max(status.localAssetIndex, next);
  });
  if (!writeFileAtomically(path, data)) return std::nullopt;
  return assetUrl(clientId_, index, assetFileInfo(data, type, name));
}

}  // namespace qd::synctool
