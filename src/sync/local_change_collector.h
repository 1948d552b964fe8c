// Turns one change report of the library's main context into the change records of the
// next transaction file of this device, and into the interface updates it calls for.
//
// Each inserted, updated or deleted record gives at most one change record carrying the
// record's next version; a record whose changed keys are all bookkeeping gives none. The
// records' versions, histories and dateUpdated are set silently, so collecting never causes
// a further report. A report of changes that sync applied from other devices (its fromSync
// flag, which travels with the report rather than in a shared mode) writes nothing and
// touches no record, but still asks for the interface updates.
//
// Used on the main thread, where the main context reports.

#ifndef QUILLDESK_SYNC_LOCAL_CHANGE_COLLECTOR_H_
#define QUILLDESK_SYNC_LOCAL_CHANGE_COLLECTOR_H_

#include "platform/kit/value.h"
#include "platform/store/object_context.h"
#include "sync/remote_keys.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace qd {

// What a record removed from the store held at its removal, deleted_ set and its history
// noting the deletion: kept as a tombstone once the removal is saved, so that a later change
// of another device finds a deleted record here too, as on every other device.
struct RemovedRecord {
  QString entityName;
  std::map<QString, Value> values;  // every attribute, the bookkeeping included
};

struct CollectedChanges {
  ValueArray changes;  // deleted records first, then updated, then inserted
  std::vector<RemovedRecord> removed;  // this device's removals
  bool tree = false;
  bool badge = false;
  bool pdfView = false;
  bool documentCount = false;
  // By how much, when insertions alone touched it: the inserted documents that are neither
  // deleted nor in the trash. Unset when a document was deleted, trashed or brought back,
  // which only a count tells.
  std::optional<int64_t> documentCountChange = 0;
  bool view = false;
  std::vector<ObjectId> tableCells;  // once each, in the order first met
};

struct CollectorInput {
  QString writer;                              // this device's client id, noted in the histories
  QDateTime now;                               // the time of the change: dateUpdated, and the file's time
  AssetKeyObserver* duplicateCache = nullptr;  // told of asset URL and deletion changes
};

CollectedChanges collectChanges(const ChangeNotification& report, const CollectorInput& input);

// The interface notifications, in the order they are posted: "NOTIFICATION_shouldUpdateTree",
// "NOTIFICATION_shouldUpdateBadge", "NOTIFICATION_shouldUpdatePDFView", one
// "NOTIFICATION_shouldUpdateTableCell" per object id, "NOTIFICATION_shouldCheckDocumentCount"
// (with "inserted", the documentCountChange, when it is known), "NOTIFICATION_shouldUpdateView".
void postInterfaceUpdates(const CollectedChanges& collected);

}  // namespace qd

#endif  // QUILLDESK_SYNC_LOCAL_CHANGE_COLLECTOR_H_
