/*
 * Works out, while a library opens, where this device's files for it live and whether its saved
 * progress can be used. The workspace id comes first because the local storage paths are derived
 * from it, then the lock, then the status, and last the package folders, one of which is named by
 * the client id in that status. Later status changes reach the disk through the write queue.
 */
#include "library/library_sync_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "sync/info_file.h"

namespace qd {
namespace {

// The name LocalStorageLock gives its file in the local storage folder.

QUrl folderUrl(const QUrl& parent, const QString& name) {
  // The result has one slash between the parts and one at the end: "/a/lib" and "/a/lib/" with the
  // name "x" both give "/a/lib/x/".
  QString path = parent.toLocalFile();
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return QUrl::fromLocalFile(path + name + QLatin1Char('/'));
}

QString describeStatus(const SyncStatus& status) {
  return QStringLiteral("{client=%1 localIndex=%2 localAssetIndex=%3 remotes=%4 databaseVersion=%5}")
      .arg(status.localClientId)
      .arg(status.localIndex)
      .arg(status.localAssetIndex)
      .arg(status.remoteClientIndex.size())
      .arg(status.databaseVersion);
}

}  // namespace

std::unique_ptr<LibrarySyncState> LibrarySyncState::open(const QUrl& libraryUrl, bool forceRebuild,
                                                         QString* error) {
  const LumoLogger& log = LumoLogger::log();
  log.info(QStringLiteral("#sync init ") + libraryUrl.toString());
  std::unique_ptr<LibrarySyncState> state(new LibrarySyncState());
  state->libraryUrl_ = libraryUrl;
  state->queue_ = std::make_unique<SerialQueue>(QStringLiteral("com.vxledra.sync.write"));
  state->freshBuild_ = forceRebuild;

  const std::optional<SyncInfoFile> info = readInfoFile(libraryUrl);
  // A package without info file gets a new workspace id here and counts as a current package, so
  // its storage extension is ".dat".
  state->workspaceId_ = info ? info->workspaceId : qyUUID();
  state->extForStorage_ = !info || info->apiVersion >= 3 ? QStringLiteral(".dat") : QString();

  state->localStorageUrl_ = qd::localStorageUrl(state->workspaceId_, libraryUrl);
  state->statusFileUrl_ = qd::statusFileUrl(state->workspaceId_, libraryUrl);
  // The lock comes first: another opening of this library must not see its store deleted
  // by a rebuild decided here.
  state->lock_ = LocalStorageLock::acquire(state->localStorageUrl_, error);
  if (!state->lock_) return nullptr;
  std::optional<SyncStatus> status = readSyncStatus(state->statusFileUrl_);
  if (status) {
    if (status->databaseVersion < kDatabaseVersion) {
      log.info(QStringLiteral("#sync Database format changed from %1 to %2")
                   .arg(status->databaseVersion)
                   .arg(kDatabaseVersion));
      // An outdated status is not converted: a status one version below kDatabaseVersion sets the
      // flag here, is dropped below, and the storage folder is cleared.
      state->freshBuild_ = true;
    }
    if (!QFileInfo::exists(state->databaseFileUrl().toLocalFile())) {
      log.info(QStringLiteral("#sync Database does not exist, creating"));
      state->freshBuild_ = true;
    }
    // The status records how far this device has come with its store. Kept beside an emptied
    // store, it would claim progress the store does not hold.
    if (state->freshBuild_) status.reset();
  }
  // Reached both when no status could be read and when one was dropped above. In the first case
  // the flag may still be false, so it is set here as well.
  if (!status) {
    state->freshBuild_ = true;
    log.info(QStringLiteral("Force rebuild"));
    clearLocalStorage(state->localStorageUrl_);
  }
  state->status_ = status ? *status : newSyncStatus(state->statusFileUrl_, libraryUrl);

  // Comes after the status because the info file also takes the client id, which is settled only
  // there.
  if (!info) createInfoFile(infoFileUrl(libraryUrl), state->workspaceId_, state->status_.localClientId);
  state->transactionsFolderUrl_ = folderUrl(libraryUrl, kTransactionsFolderName);
  state->filesFolderUrl_ = folderUrl(libraryUrl, kAssetsFolderName);
  state->localFilesFolderUrl_ = folderUrl(state->filesFolderUrl_, state->status_.localClientId);
  // The texts go into one arg call, which fills all places in a single pass, so a percent sequence
  // in a URL is not taken for a place marker.
  log.info(QStringLiteral(
               "#sync init ready url=%1, forceRebuild=%2, workspaceId=%3, localStorageUrl=%4, status=%5")
               .arg(libraryUrl.toString(), forceRebuild ? QStringLiteral("true") : QStringLiteral("false"),
                    state->workspaceId_, state->localStorageUrl_.toString(), describeStatus(state->status_)));
  return state;
}

LibrarySyncState::~LibrarySyncState() = default;

QUrl LibrarySyncState::databaseFileUrl() const { return qd::databaseFileUrl(workspaceId_, libraryUrl_); }

void LibrarySyncState::queueStatusWrite() {
  // The lambda holds copies of the URL and the status, so the write stores the values of this
  // moment and does not read the status while the main thread changes it.
  queue_->async([url = statusFileUrl_, status = status_] { writeSyncStatus(url, status); });
}

}  // namespace qd
