// The library's stored document files and its temporary folder.

#include <QDir>
#include <QFileInfo>

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/files.h"
#include "sync/asset_url.h"
#include "sync/sync_data_observer.h"

#include <algorithm>

namespace qd {
namespace {

QUrl clientFolderUrl(const QUrl& filesFolderUrl, const QString& clientId) {
  return QUrl::fromLocalFile(QDir(filesFolderUrl.toLocalFile()).filePath(clientId));
}

}  // namespace

// Replaces or clears the copy that fileUrlForAssetUrl reads under the same lock, so that its
// lookups need not touch the sync state.
void VXLedraLibrary::setAssetFolder(std::optional<AssetFolder> folder) {
  std::lock_guard lock(assetFolderMutex_);
  assetFolder_ = std::move(folder);
}

// Picks a free index, moves the stored index past it, writes the file and only then builds the
// asset URL. Returns nothing without a sync state or when the write fails. The index is read and
// advanced here without a lock, so calls belong on the main thread.
std::optional<QString> VXLedraLibrary::assetStoreLocally(const QByteArray& data,
                                                         const std::optional<QString>& name,
                                                         const std::optional<QString>& type) {
  const LumoLogger& log = LumoLogger::log();
  LibrarySyncState* state = syncState();
  if (!state) {
    log.warn(QStringLiteral("Error storing"));
    return std::nullopt;
  }
  const QString& clientId = state->localClientId();
  const AssetFileInfo info = assetFileInfo(data, type, name.value_or(QString()));
  const QUrl clientFolder = clientFolderUrl(state->filesFolderUrl(), clientId);
  // Another opening of this client (a copy of the package, a restored status) may have
  // written files ahead of the index; they are never overwritten.
  int64_t index = state->status().localAssetIndex;
  QString path;
  // With a stored index of 7 and files already present at 7 and 8, the loop stops at 9 and the
  // status moves on to 10.
  for (;; ++index) {
    path = numberedFolderURL(clientFolder, index, false, state->extForStorage()).toLocalFile();
    if (!QFileInfo::exists(path)) break;
    log.warn(QStringLiteral("Asset file exists already, skipping index %1: %2").arg(index).arg(path));
  }
  // The change log owns the status file while its engine runs; writing the library's copy
  // then would put back a stale count of transaction files.
  state->status().localAssetIndex = index + 1;
  // The engine's status may already be further on, so the larger value wins and the index never
  // moves back. This happens before the file is written: a failed write leaves a gap in the
  // numbers, not an index that is handed out again.
  if (SyncDataObserverCRDT* engine = syncEngineOf(syncObserver())) {
    engine->changeLog().changeStatus(
        [next = index + 1](SyncStatus& status) { status.localAssetIndex = std::max(status.localAssetIndex, next); });
  } else {
    state->queueStatusWrite();
  }
  QString error;
  if (!writeFileAtomically(path, data, &error)) {
    log.warn(QStringLiteral("Error storing asset ") + error);
    return std::nullopt;
  }
  return assetUrl(clientId, index, info);
}

// Only works out the path; whether the file is there is not checked. The client id comes from the
// URL, not from this library, so files stored by other clients resolve too.
std::optional<QUrl> VXLedraLibrary::fileUrlForAssetUrl(const QString& assetUrlText) const {
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(assetUrlText);
  if (!info || info->index < 0) return std::nullopt;
  std::lock_guard lock(assetFolderMutex_);
  if (!assetFolder_) return std::nullopt;
  return numberedFolderURL(clientFolderUrl(assetFolder_->filesFolderUrl, info->clientId), info->index, true,
                           assetFolder_->extForStorage);
}

std::optional<QUrl> VXLedraLibrary::tempFolderUrl() const {
  LibrarySyncState* state = syncState();
  if (!state || fileURL().isEmpty()) return std::nullopt;
  const QString path =
      QDir(privateSupportFolder())
          .filePath(QStringLiteral("tmp/") + localStorageName(state->workspaceId(), fileURL()));
  makeDirs(path);
  // The closing slash marks the URL as a folder; without it, resolving a relative name against the
  // URL would replace the last part of the path.
  return QUrl::fromLocalFile(path + QLatin1Char('/'));
}

std::optional<QUrl> VXLedraLibrary::tempFolderUrl(int64_t number) const {
  const std::optional<QUrl> folder = tempFolderUrl();
  if (!folder) return std::nullopt;
  const QString path = QDir(folder->toLocalFile()).filePath(QString::number(number));
  makeDirs(path);
  return QUrl::fromLocalFile(path + QLatin1Char('/'));
}

// Builds the path itself, because tempFolderUrl would create the folder just to have it deleted.
// The numbered subfolders go with it.
void VXLedraLibrary::removeTemporaryFolder() {
  LibrarySyncState* state = syncState();
  if (!state || fileURL().isEmpty()) return;
  QDir(QDir(privateSupportFolder())
           .filePath(QStringLiteral("tmp/") + localStorageName(state->workspaceId(), fileURL())))
      .removeRecursively();
}

// Not a plain lookup: a miss reserves the content, so asking again with the same bytes before a
// document is recorded gives the placeholder id instead of nothing.
std::optional<ObjectId> VXLedraLibrary::findAndSetDuplicateWithData(const QByteArray& data) {
  return duplicatesCache().find(data);
}

std::optional<ObjectId> VXLedraLibrary::findAndSetDuplicateWithFileUrl(const QUrl& fileUrl) {
  return duplicatesCache().find(fileUrl);
}

}  // namespace qd
