// SyncStatus: what this machine knows of its own progress in one library — its client id,
// how many transaction and asset files it has written, and how far it has applied each
// other client's change log. Kept in the status file of the local storage folder
// (local_storage.h), pretty-printed with sorted keys, all seven members always present.
//
// The sync observer owns the in-memory status; these functions keep no state and are
// thread-safe.

#ifndef QUILLDESK_SYNC_SYNC_STATUS_H_
#define QUILLDESK_SYNC_SYNC_STATUS_H_

#include "sync/local_storage.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <map>
#include <optional>

namespace qd {

struct SyncStatus {
  QString localClientId;   // names this machine's folders below transactions/ and assets/
  int64_t localIndex = 0;  // this client's transaction files written
  int64_t localAssetIndex = 0;
  // Per other client: the index of its first transaction file not yet applied.
  std::map<QString, int64_t> remoteClientIndex;
  int64_t databaseVersion = kDatabaseVersion;
  int64_t lastSync = 0;  // last write of the file, whole seconds since 1970 UTC
  QString libraryUrl;    // the library's URL text when the status was made

  friend bool operator==(const SyncStatus&, const SyncStatus&) = default;
};

// A fresh status (new client id, zero indexes, lastSync now, libraryUrl the canonical URL
// text), already written to url; a failed write is only logged.
SyncStatus newSyncStatus(const QUrl& url, const QUrl& libraryUrl);

// Writes status to url atomically with lastSync stamped to now (the caller's record keeps
// its value), creating the folder first. False, with a warning, on failure; the previous
// file then stays whole.
bool writeSyncStatus(const QUrl& url, const SyncStatus& status);

// The status in url, or nothing (with the info line "status.json not created yet at ...")
// when it is missing, unreadable or lacks a member.
std::optional<SyncStatus> readSyncStatus(const QUrl& url);

}  // namespace qd

#endif  // QUILLDESK_SYNC_SYNC_STATUS_H_
