#include "sync/sync_operation.h"

#include "foundation/logger.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"
#include "sync/concurrent_edits.h"

#include <atomic>
#include <memory>

namespace qd {

std::optional<RemoteApplyOutcome> performSyncRun(
    SyncDataObserverCRDT& observer, AssetKeyObserver* duplicateCache,
    const std::function<void(ObjectContext&)>& beforeApply, const std::function<void()>& beforeSave) {
  std::unique_ptr<ObjectContext> child = observer.moc().newChildContext();
  // What the user changes on the main context until the save must not be overwritten by it.
  child->setMergePolicy(concurrentEditsPolicy(observer.localClientId()));
  std::optional<RemoteApplyOutcome> outcome;
  bool saved = false;
  child->performAndWait([&] {
    if (beforeApply) beforeApply(*child);
    outcome = applyRemoteChanges(observer, *child, duplicateCache);
    if (!outcome) return;
    if (beforeSave) beforeSave();
    // The report that carries these changes into the main context says they came from sync.
    child->setApplyingSync(true);
    // Saved even when this run changed nothing: what an earlier run left unsaved in the main
    // context came from the files about to be recorded as applied.
    saved = qySaveToParent(*child);
    child->setApplyingSync(false);
  });
  if (!outcome) return outcome;
  if (!saved) {
    // Left unrecorded: the next run reads the same files again.
    LumoLogger::log().warn(QStringLiteral("#sync #read changes not saved; files stay to be applied"));
    return outcome;
  }
  observer.changeLog().changeStatus([indexes = outcome->remoteClientIndex](SyncStatus& status) {
    for (const auto& [client, index] : indexes) status.remoteClientIndex[client] = index;
  });
  // The next run starts from these indexes, not from the status before them.
  observer.queue().barrier();
  return outcome;
}

SyncDataObserverCRDT::SyncRun makeSyncOperation(SyncOperationHooks hooks) {
  auto runs = std::make_shared<std::atomic<int64_t>>(0);
  return [hooks = std::move(hooks), runs](SyncDataObserverCRDT& observer) {
    const int64_t nr = (*runs)++;
    // The apply run clears it; only the run that rebuilt the store sees it set.
    const bool rebuilding = observer.freshBuild();
    performSyncRun(observer, hooks.duplicateCache,
                   nr == 0 ? hooks.firstRunStarted : std::function<void(ObjectContext&)>());
    if (rebuilding && hooks.rebuiltStoreSaved) runOnMainAndWait(hooks.rebuiltStoreSaved);
    if (nr == 0 && hooks.firstRunFinished) postToMain(hooks.firstRunFinished);
  };
}

}  // namespace qd
