// One sync run of an open library, made to be installed with SyncDataObserverCRDT::setSyncRun:
// applies the other devices' files to a private child of the library's main context, saves
// it into the main context and the store with the changes reported as coming from sync (so
// nothing is written back into this device's log), and only after the save records in the
// status how far each device's files were applied. Records edited on the main context in
// the meantime are decided once more key by key at the save (concurrent_edits.h).
//
// A long run saves in windows of files: the main context writes one window to the store
// while the run applies the next, and each window's files are recorded once the store holds
// them. A failed save ends the run; its window and the later ones stay to be applied.
//
// Runs on the sync queue. Saving into the main context waits for the main thread.

#ifndef QUILLDESK_SYNC_SYNC_OPERATION_H_
#define QUILLDESK_SYNC_SYNC_OPERATION_H_

#include "sync/remote_changes.h"
#include "sync/sync_data_observer.h"

#include <functional>

namespace qd {

struct SyncOperationHooks {
  AssetKeyObserver* duplicateCache = nullptr;
  // On the first run's private context before anything is applied (the duplicate cache is
  // rebuilt from the store here).
  std::function<void(ObjectContext&)> firstRunStarted;
  // Run on the main thread, and waited for, after the save of a run that began with the
  // local store rebuilt; before firstRunFinished (the settings of the older format are
  // moved into the records then).
  std::function<void()> rebuiltStoreSaved;
  // Posted to the main thread after the first run's save (the window's loading ends then).
  std::function<void()> firstRunFinished;
};

// The run to install; only the library's first run (nr 0) posts firstRunFinished. Logs
// "#op main", "#op task done" and "#op finish loading" with the run's tag.
SyncDataObserverCRDT::SyncRun makeSyncOperation(SyncOperationHooks hooks);
// One run, done now on the calling thread (never the main thread); the outcome of applying.
// beforeApply, when given, runs on the private context's queue first; beforeSave there too,
// before each save into the main context (after the window's records were applied).
std::optional<RemoteApplyOutcome> performSyncRun(
    SyncDataObserverCRDT& observer, AssetKeyObserver* duplicateCache,
    const std::function<void(ObjectContext&)>& beforeApply = {},
    const std::function<void()>& beforeSave = {}, WindowSizes windowSizes = {});

}  // namespace qd

#endif  // QUILLDESK_SYNC_SYNC_OPERATION_H_
