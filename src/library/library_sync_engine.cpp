#include "library/library_sync_engine.h"

#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "sync/sync_data_observer.h"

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
  }

  void addObservers() override { observer_.addObservers(); }
  void removeObservers() override { observer_.removeObservers(); }
  void triggerSync() override { observer_.triggerSync(); }
  SyncDataObserverCRDT& observer() { return observer_; }

 private:
  DuplicateCacheKeys duplicateKeys_;
  SyncDataObserverCRDT observer_;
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

void installLibrarySyncEngine() { setLibrarySyncObserverFactory(makeLibrarySyncEngine); }

SyncDataObserverCRDT* syncEngineOf(LibrarySyncObserver* observer) {
  auto* engine = dynamic_cast<LibrarySyncEngine*>(observer);
  return engine ? &engine->observer() : nullptr;
}

}  // namespace qd
