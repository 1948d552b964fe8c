// Applying the keys of one remote change record to one local record. Every key passes a
// filter, then the per-key rule: the change wins when its version is above the version the
// record's history holds for the key; JSON attributes (tags, tax lines, tax rates) are
// decided member by member under keys of their own (tagsJson.t1). A winning value is
// converted from its wire form and set; its version and writer go into the history.
//
// Equal versions are settled by the writers of the two values: the value of the writer
// whose client id sorts first stays. The history keeps the writer of each entry for this,
// so every device reaches the same value whatever order it reads the files in. (Settling
// by this device's own id instead would let three devices, or one device rebuilding its
// store, end with different values.) An entry of unknown writer, written by an older
// version, counts as written by this device.
//
// Runs on the queue of the record's context; changes only the record, the history and the
// affected-key set it is handed.

#ifndef QUILLDESK_SYNC_REMOTE_KEYS_H_
#define QUILLDESK_SYNC_REMOTE_KEYS_H_

#include "foundation/qy_string_mapper.h"
#include "model/base_schema.h"
#include "model/tax_details.h"
#include "platform/kit/value.h"
#include "platform/store/object_id.h"
#include "sync/sync_history.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace qd {

// What the key application needs of the library's duplicate cache, which keys documents by
// their asset files. The library passes its cache in; sync does not depend on it.
class AssetKeyObserver {
 public:
  virtual ~AssetKeyObserver() = default;
  // The record's asset URL changed from oldAssetUrl to assetUrl (either may be none).
  virtual void update(const std::optional<QString>& assetUrl, const std::optional<QString>& oldAssetUrl,
                      ObjectId objectId) = 0;
  // The asset's key names objectId from now on, or nothing.
  virtual void set(const std::optional<QString>& assetUrl, const std::optional<ObjectId>& objectId) = 0;
};

// One remote change being applied to one record.
struct RemoteChange {
  BaseSchema& record;
  QString entityName;    // the change's kind as an entity name
  QString id;            // its "_id"
  int64_t version = 0;   // its "_v"
  QString clientId;      // the client that wrote it
  SyncHistory& history;  // the record's history, written back by the caller
  QSet<QString>& affectedKeys;
  QString localClientId;
  bool freshBuild = false;                    // rebuilding the store: no per-key logs, silent sets
  const QYStringMapper* fieldRead = nullptr;  // the read field map; fieldReadMapper() when null
  AssetKeyObserver* duplicateCache = nullptr;
  // Older files' tax-value records by id, to resolve the legacy "taxValues" key.
  const std::map<QString, TaxDetail>* legacyTaxValues = nullptr;
};

// The per-key rule between the entry a record's history holds and an incoming one. An
// entry of unknown writer counts as written by localClientId.
enum class KeyDecision { LocalNewer, LocalWinsTie, RemoteWinsTie, RemoteNewer };
KeyDecision decideKey(const std::optional<HistoryEntry>& local, const HistoryEntry& remote,
                      const QString& localClientId);
inline bool remoteWins(KeyDecision decision) {
  return decision == KeyDecision::RemoteWinsTie || decision == KeyDecision::RemoteNewer;
}

// Every key of the change, in the change's order.
void applyRemoteKeys(RemoteChange& change, const ValueObject& keys);
// One wire key with its value.
void applyRemoteKey(RemoteChange& change, const QString& wireKey, const Value& value);
// True when the remote value of the history key wins; then its version and writer are in
// the history and the key is in the affected-key set. `value` is only shown in the log.
bool changeNewerAsHistory(RemoteChange& change, const QString& historyKey, const Value& value);

}  // namespace qd

#endif  // QUILLDESK_SYNC_REMOTE_KEYS_H_
