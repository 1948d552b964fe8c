// Applying other devices' transaction files to this device's store: for every other
// client, the files from the first one not yet applied, one after the other, each verified
// whole before any of its records is applied with the per-key rule (remote_keys.h) to a
// private child context of the library's main context. Conflict copies that folder-sync
// clients left in the package are merged first (conflict_versions.h).
//
// The apply run only changes the context it is given; it returns how far each client got
// and leaves the status alone. The caller saves the context and only then records the
// indexes, so a failed save or a crash before it never marks files as applied whose changes
// the store does not hold; they are read again by the next run. A long run may hand its
// changes on in windows (ApplyWindows), each saved while the run applies the next.
//
// Runs on the queue of the given context; sync runs call it one at a time.

#ifndef QUILLDESK_SYNC_REMOTE_CHANGES_H_
#define QUILLDESK_SYNC_REMOTE_CHANGES_H_

#include "platform/store/object_context.h"
#include "sync/sync_data_observer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qd {

struct RemoteApplyOutcome {
  // Per client read: the index of its first file not applied (a file that failed its
  // checks, or the first missing one).
  std::map<QString, int64_t> remoteClientIndex;
  int64_t filesApplied = 0;
  int64_t raisedDates = 0;  // records whose update date the run raised
  // "<client>/<index>" of each file that is there but could not be read whole: its device's
  // changes wait behind it. Empty when the run applied every file the package holds.
  QStringList waitsFor;
};

// How a run hands on what it applied so far, so that the caller saves one window of files
// while the run reads and applies the next. Both are called on the run's queue, between files;
// what the run applied after the last save is left to the caller.
// A window ends with the file that brings it to this many records: the first is small, so
// that the store starts writing early, and each next one twice the one before, up to `largest`:
// each save costs a fixed part of its own (its commit), and the store's writes are the slower
// half of the work.
struct WindowSizes {
  size_t first = 1500;
  size_t largest = 10000;
};

struct ApplyWindows {
  WindowSizes sizes;
  // The run is about to hand on the next window: returns once no save of an earlier window
  // is under way; false when that save failed, which ends the run.
  std::function<bool()> settle;
  // To save what the context holds now: every file before each client's index.
  std::function<void(const std::map<QString, int64_t>& appliedUpTo)> save;
};

// Nothing when another apply run of the observer is in progress ("#sync #read is already
// active"). Clears the observer's freshBuild at its end.
std::optional<RemoteApplyOutcome> applyRemoteChanges(SyncDataObserverCRDT& observer, ObjectContext& moc,
                                                     AssetKeyObserver* duplicateCache = nullptr,
                                                     const ApplyWindows* windows = nullptr);

// Applies this device's own files [first, last) again with the per-key rule: after a crash
// between writing them and saving the store, the store lacks what they hold. What the store
// already holds stays as it is. Stops at a missing or damaged file; the number applied.
int64_t applyOwnFiles(SyncDataObserverCRDT& observer, ObjectContext& moc, int64_t first, int64_t last,
                      AssetKeyObserver* duplicateCache = nullptr);
// The same for own transaction files kept in the local storage because the package refused
// them (local_change_log.h); a file that does not decode is skipped.
void applyOwnKeptFiles(SyncDataObserverCRDT& observer, ObjectContext& moc, const std::vector<QByteArray>& files,
                       AssetKeyObserver* duplicateCache = nullptr);

}  // namespace qd

#endif  // QUILLDESK_SYNC_REMOTE_CHANGES_H_
