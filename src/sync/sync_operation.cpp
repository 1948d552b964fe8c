#include "sync/sync_operation.h"

#include "foundation/logger.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"
#include "sync/concurrent_edits.h"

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
    observer.noteRunEnded(false, outcome->waitsFor);
    return outcome;
  }
  observer.changeLog().changeStatus([indexes = outcome->remoteClientIndex](SyncStatus& status) {
    for (const auto& [client, index] : indexes) status.remoteClientIndex[client] = index;
  });
  // The next run starts from these indexes, not from the status before them.
  observer.queue().barrier();
  observer.noteRunEnded(true, outcome->waitsFor);
  return outcome;
}

SyncDataObserverCRDT::SyncRun makeSyncOperation(SyncOperationHooks hooks) {
  return [hooks = std::move(hooks)](SyncDataObserverCRDT& observer, const SyncRunTag& tag) {
    const LumoLogger& log = LumoLogger::log();
    log.info(QStringLiteral("#op main ") + tag.text());
    // The apply run clears it; only the run that rebuilt the store sees it set.
    const bool rebuilding = observer.freshBuild();
    const bool first = tag.nr == 0;
    performSyncRun(observer, hooks.duplicateCache,
                   first ? hooks.firstRunStarted : std::function<void(ObjectContext&)>());
    log.info(QStringLiteral("#op task done ") + tag.text());
    if (rebuilding && hooks.rebuiltStoreSaved) runOnMainAndWait(hooks.rebuiltStoreSaved);
    if (first && hooks.firstRunFinished)
      postToMain([finished = hooks.firstRunFinished, text = tag.text()] {
        LumoLogger::log().info(QStringLiteral("#op finish loading ") + text);
        finished();
      });
  };
}

}  // namespace qd
