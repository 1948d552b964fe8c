/*
 * Joins an opened library to the sync observer. The engine's constructor hands the observer the
 * library's sync state, context and write queue, plus hooks through which a sync run calls back
 * into the library. A small bridge object passes asset URL changes on to the library's duplicate
 * cache. A shared flag, cleared when observing stops, tells the hooks that run after a rebuild or
 * a first run whether the library may still be touched. The free functions make an engine for a
 * library, register that as the factory, and find the observer behind an engine.
 */
#include "library/library_sync_engine.h"

#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_document.h"
#include "platform/kit/notification_center.h"
#include "sync/package_presenter.h"
#include "sync/sync_data_observer.h"
#include "sync/sync_operation.h"

namespace qd {
namespace {

// The collector tells the duplicate cache of changed asset URLs through this.
class DuplicateCacheKeys : public AssetKeyObserver {
 public:
  explicit DuplicateCacheKeys(DuplicateCache& cache) : cache_(cache) {}
  void update(const std::optional<QString>& assetUrl, const std::optional<QString>& oldAssetUrl,
              ObjectId objectId) override {
    cache_.update(assetUrl, oldAssetUrl, objectId);
  }
  void set(const std::optional<QString>& assetUrl, const std::optional<ObjectId>& objectId) override {
    cache_.set(assetUrl, objectId);
  }

 private:
  DuplicateCache& cache_;
};

class LibrarySyncEngine : public LibrarySyncObserver {
 public:
  LibrarySyncEngine(VXLedraLibrary& library, LibrarySyncState& state, ObjectContext& moc)
      : duplicateKeys_(library.duplicatesCache()),
        observer_(SyncObserverSetup{library.fileURL(), state.workspaceId(), state.status(),
                                    state.statusFileUrl(), state.extForStorage(), state.freshBuild()},
                  moc, state.queue()) {
    observer_.setDuplicateCache(&duplicateKeys_);
    SyncOperationHooks hooks;
    hooks.duplicateCache = &duplicateKeys_;
    DuplicateCache& duplicates = library.duplicatesCache();
    hooks.firstRunStarted = [&duplicates](ObjectContext& context) { duplicates.rebuild(context); };
    // The lambda copies the shared pointer instead of capturing this, so the flag can be read even
    // after the engine is gone. The library itself is held by reference and used only while the
    // flag is true.
    hooks.rebuiltStoreSaved = [&library, open = open_] {
      if (*open) library.migrateSettings();
    };
    // The first run's end reaches the main thread after its save; a library closed by then
    // is not touched (open_ lives on in the posted work).
    hooks.firstRunFinished = [&library, open = open_] {
      if (!*open) return;
      // Loading is finished before the notification is posted, so its receivers find the library
      // already in that state.
      library.finishLoading();
      NotificationCenter::defaultCenter().post(kLibraryDidFinishFirstSyncNotification, &library);
    };
    observer_.setSyncRun(makeSyncOperation(std::move(hooks)));
  }

  void addObservers() override {
    observer_.addObservers();
    presenter_ = std::make_unique<PackagePresenter>(observer_);
  }
  // The flag is cleared before anything is torn down, so a hook that runs later leaves the library
  // alone. The presenter goes before the observer it was built on, and the wait for runs comes
  // last.
  void removeObservers() override {
    *open_ = false;
    presenter_.reset();
    observer_.removeObservers();
    // Queued runs do nothing now; the run at hand stops after its file.
    observer_.waitForRuns();
  }
  void triggerSync() override { observer_.triggerSync(); }
  SyncDataObserverCRDT& observer() { return observer_; }

 private:
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
  // Declared before observer_, which is given its address: members are destroyed in reverse order,
  // so the bridge outlives its user.
  DuplicateCacheKeys duplicateKeys_;
  SyncDataObserverCRDT observer_;
  std::unique_ptr<PackagePresenter> presenter_;  // while observing
};

}  // namespace

std::unique_ptr<LibrarySyncObserver> makeLibrarySyncEngine(VXLedraLibrary& library) {
  LibrarySyncState* state = library.syncState();
  ObjectContext* moc = library.moc();
  if (!state || !moc) {
    LumoLogger::log().warn(library.logPrefix() +
                           QStringLiteral(" no sync state or context, no sync observer"));
    return nullptr;
  }
  return std::make_unique<LibrarySyncEngine>(library, *state, *moc);
}

void installLibrarySyncEngine() {
  setLibrarySyncObserverFactory(makeLibrarySyncEngine);
  setSyncRunsFinishLoading(true);
}

// A null observer gives null too, since dynamic_cast passes null through.
SyncDataObserverCRDT* syncEngineOf(LibrarySyncObserver* observer) {
  auto* engine = dynamic_cast<LibrarySyncEngine*>(observer);
  return engine ? &engine->observer() : nullptr;
}

}  // namespace qd
