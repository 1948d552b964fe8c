#include "sync/sync_operation.h"

#include "foundation/logger.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"
#include "sync/concurrent_edits.h"

#include <memory>

namespace qd {

namespace {

// The run's saves into the main context, a window of files at a time, with at most one store
// save under way; the files of each are recorded in the status once the store holds them.
class WindowSaves {
 public:
  WindowSaves(SyncDataObserverCRDT& observer, ObjectContext& child, const std::function<void()>& beforeSave)
      : observer_(observer), child_(child), beforeSave_(beforeSave) {}
  // Only a run ended by an exception leaves a save under way; the main context must not go
  // before it, and the exception under way is the one to report.
  ~WindowSaves() {
    try {
      settle();
    } catch (...) {
    }
  }
  WindowSaves(const WindowSaves&) = delete;
  WindowSaves& operator=(const WindowSaves&) = delete;

  // Waits for the save under way; false once one has failed.
  bool settle() {
    if (!pending_.isPending()) return !failed_;
    if (pending_.wait()) record(pendingIndexes_);
    else failed_ = true;
    return !failed_;
  }

  // Hands the child's changes to the main context, whose store save runs on; nothing after a
  // failed save.
  void save(const std::map<QString, int64_t>& appliedUpTo) {
    if (!settle()) return;
    if (beforeSave_) beforeSave_();
    // The report that carries these changes into the main context says they came from sync.
    child_.setApplyingSync(true);
    pending_ = qyPushToParent(child_);
    child_.setApplyingSync(false);
    pendingIndexes_ = appliedUpTo;
  }

 private:
  void record(const std::map<QString, int64_t>& indexes) {
    observer_.changeLog().changeStatus([indexes](SyncStatus& status) {
      for (const auto& [client, index] : indexes) status.remoteClientIndex[client] = index;
    });
  }

  SyncDataObserverCRDT& observer_;
  ObjectContext& child_;
  const std::function<void()>& beforeSave_;
  PendingParentSave pending_;
  std::map<QString, int64_t> pendingIndexes_;
  bool failed_ = false;
};

}  // namespace

std::optional<RemoteApplyOutcome> performSyncRun(SyncDataObserverCRDT& observer, AssetKeyObserver* duplicateCache,
                                                 const std::function<void(ObjectContext&)>& beforeApply,
                                                 const std::function<void()>& beforeSave, WindowSizes windowSizes) {
  std::unique_ptr<ObjectContext> child = observer.moc().newChildContext();
  // What the user changes on the main context until a save must not be overwritten by it.
  child->setMergePolicy(concurrentEditsPolicy(observer.localClientId()));
  std::optional<RemoteApplyOutcome> outcome;
  bool saved = false;
  child->performAndWait([&] {
    if (beforeApply) beforeApply(*child);
    WindowSaves saves(observer, *child, beforeSave);
    const ApplyWindows windows{windowSizes, [&] { return saves.settle(); },
                               [&](const std::map<QString, int64_t>& appliedUpTo) { saves.save(appliedUpTo); }};
    outcome = applyRemoteChanges(observer, *child, duplicateCache, &windows);
    if (!outcome) return;
    // Saved even when this run changed nothing: what an earlier run left unsaved in the main
    // context came from the files about to be recorded as applied.
    saves.save(outcome->remoteClientIndex);
    saved = saves.settle();
  });
  if (!outcome) return outcome;
  // The next run starts from the indexes recorded, not from the status before them.
  observer.queue().barrier();
  if (!saved) {
    // Left unrecorded: the next run reads the same files again.
    LumoLogger::log().warn(QStringLiteral("#sync #read changes not saved; files stay to be applied"));
  }
  observer.noteRunEnded(saved, outcome->waitsFor);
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
