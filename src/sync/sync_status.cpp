/*
 * Converts the sync status to JSON and back and keeps it in one file. A write stamps a copy with
 * the current time and replaces the file as a whole; a read yields either a complete status or
 * none. The two conversions must name the same members, because a member that only the reading
 * side requires would make it reject every file written here.
 */
#include "sync/sync_status.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "platform/kit/files.h"
#include "sync/json_fields_p.h"
#include "sync/pretty_json.h"

#include <QFileInfo>

namespace qd {

namespace {

int64_t nowInSeconds() { return Clock::now().toSecsSinceEpoch(); }

Value statusValue(const SyncStatus& status) {
  ValueObject remote;
  for (const auto& [clientId, index] : status.remoteClientIndex) remote.emplace(clientId, index);
  return Value{{"localClientId", status.localClientId},
               {"localIndex", status.localIndex},
               {"localAssetIndex", status.localAssetIndex},
               {"remoteClientIndex", Value(std::move(remote))},
               {"databaseVersion", status.databaseVersion},
               {"lastSync", status.lastSync},
               {"libraryUrl", status.libraryUrl}};
}

std::optional<SyncStatus> statusFromValue(const Value& value) {
  JsonFieldReader fields(value);
  SyncStatus status;
  status.localClientId = fields.requiredString(QStringLiteral("localClientId"));
  status.localIndex = fields.requiredInteger(QStringLiteral("localIndex"));
  status.localAssetIndex = fields.requiredInteger(QStringLiteral("localAssetIndex"));
  for (const auto& [clientId, index] : fields.requiredObject(QStringLiteral("remoteClientIndex")).toObject()) {
    const std::optional<int64_t> integer = jsonInteger(index);
    // One index that is no integer rejects the whole status; skipping just that client would
    // silently lose how far its log was applied.
    if (!integer) return std::nullopt;
    status.remoteClientIndex.emplace(clientId, *integer);
  }
  status.databaseVersion = fields.requiredInteger(QStringLiteral("databaseVersion"));
  status.lastSync = fields.requiredInteger(QStringLiteral("lastSync"));
  status.libraryUrl = fields.requiredString(QStringLiteral("libraryUrl"));
  // Missing members are judged here, once for all the fields, so nothing in status may be used
  // before this check.
  if (!fields.ok()) return std::nullopt;
  return status;
}

}  // namespace

// Doesn't look for a status already at url: the write replaces it, client id and indexes included,
// so a caller that wants to keep those must read the file first.
SyncStatus newSyncStatus(const QUrl& url, const QUrl& libraryUrl) {
  SyncStatus status;
  status.localClientId = qyUUID();
  status.lastSync = nowInSeconds();
  status.libraryUrl = canonicalLibraryUrl(libraryUrl).toString(QUrl::FullyEncoded);
  // The result is returned even when this write fails. The write takes the time anew, so lastSync
  // in the file can be a second later than in the returned status.
  writeSyncStatus(url, status);
  return status;
}

bool writeSyncStatus(const QUrl& url, const SyncStatus& status) {
  const QString path = url.toLocalFile();
  // Failure ignored here: the write below then fails and says why.
  makeDirs(QFileInfo(path).absolutePath());
  SyncStatus stamped = status;
  stamped.lastSync = nowInSeconds();
  QString error;
  if (!writeFileAtomically(path, prettyJSONBytes(statusValue(stamped)), &error)) {
    LumoLogger::log().warn(QStringLiteral("Error writing file %1\nError: %2").arg(url.toString(), error));
    return false;
  }
  return true;
}

std::optional<SyncStatus> readSyncStatus(const QUrl& url) {
  std::optional<SyncStatus> status;
  if (const std::optional<QByteArray> bytes = readWholeFile(url.toLocalFile())) {
    // A file that can't be read, bytes that are no JSON and a rejected member all leave status
    // empty and end in the same log line below.
    if (const std::optional<Value> json = parseJSON(*bytes)) status = statusFromValue(*json);
  }
  if (!status) LumoLogger::log().info(QStringLiteral("status.json not created yet at %1").arg(url.toString()));
  return status;
}

}  // namespace qd
