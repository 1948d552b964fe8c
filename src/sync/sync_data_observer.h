// SyncDataObserverCRDT: the sync engine of one open library. It turns every change the
// library's main context reports into the next transaction file of this device (written on
// the write queue before the report returns, counted by the status once the store has saved
// it), and it is the one entry point for sync runs, which
// run one at a time on its sync queue: at once (triggerSync) or half a second after the last
// of a burst of file-change requests (triggerLazySync).
//
// The library opens the package and this device's local storage first (status, client id,
// workspace id, whether the local store is rebuilt) and hands the outcome over; the
// observer keeps the folders of the package, the kind and field maps, and the status, whose
// only owner from then on is its change log's write queue.
//
// Construction, addObservers, removeObservers, triggerSync and the change handler run on the
// main thread; triggerLazySync may be called from any thread.

#ifndef QUILLDESK_SYNC_SYNC_DATA_OBSERVER_H_
#define QUILLDESK_SYNC_SYNC_DATA_OBSERVER_H_

#include "foundation/qy_debouncer.h"
#include "foundation/qy_string_mapper.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/object_context.h"
#include "sync/local_change_collector.h"
#include "sync/local_change_log.h"
#include "sync/remote_keys.h"
#include "sync/sync_status.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qd {

// What the library decided while opening this device's local storage.
struct SyncObserverSetup {
  QUrl libraryUrl;  // the package folder
  QString workspaceId;
  SyncStatus status;
  QUrl statusFileUrl;
  QString extForStorage;    // ".dat" or ""
  bool freshBuild = false;  // the local store starts empty and is filled from the package
};

// Names one queued sync run in log lines as "<nr>.<uid>": nr counts the runs queued for the
// open library from 0, uid is a short random tag.
struct SyncRunTag {
  int64_t nr = 0;
  QString uid;
  QString text() const { return QString::number(nr) + QLatin1Char('.') + uid; }
};

class SyncDataObserverCRDT {
 public:
  // One sync run; runs on the sync queue and returns when the run has finished.
  using SyncRun = std::function<void(SyncDataObserverCRDT&, const SyncRunTag&)>;

  // moc is the library's main context and queue its write queue; both outlive the observer.
  SyncDataObserverCRDT(SyncObserverSetup setup, ObjectContext& moc, SerialQueue& queue);
  // Stops observing and waits for queued writes and the run at hand (waitForRuns).
  ~SyncDataObserverCRDT();
  SyncDataObserverCRDT(const SyncDataObserverCRDT&) = delete;
  SyncDataObserverCRDT& operator=(const SyncDataObserverCRDT&) = delete;

  // Applies to the store the own files it may have lost in a crash (the change log's
  // unstored range), then starts collecting the main context's changes, each change list
  // written before the store can save it, notes every save of the store in the change log,
  // and makes the debouncer; once, after the local store is open.
  void addObservers();
  // Stops collecting, drops the debouncer with its pending request, saves the main context
  // (on the main thread), then waits until every collected change is written and counted
  // (closing and quitting lose nothing). From then on queued
  // runs do nothing and a run applying files stops after the file at hand. Safe to call twice.
  void removeObservers();
  bool isClosing() const { return closing_; }
  // Returns once every run queued so far has ended; after removeObservers that is the run at
  // hand. On the main thread it serves meanwhile the work the run hands it (its save), and
  // nothing else, so no event re-enters the caller.
  void waitForRuns();

  // Queues a sync run now ("#op init <tag>" is logged); a lazy request still waiting is
  // dropped. Files that could not be written yet get another try.
  void triggerSync();
  // Asks for a sync run 0.5 seconds after the last such request. Nothing when the user
  // default SyncIgnoreFileChanges is set, for an item in another device's transaction
  // folder, and before addObservers or after removeObservers.
  void triggerLazySync(const std::optional<QUrl>& url);

  // The collector of the main context's change reports (see local_change_collector.h).
  void collectLocalChanges(const ChangeNotification& report);

  // What a sync run does; the runs are counted and queued all the same without one.
  void setSyncRun(SyncRun run);
  // The library's duplicate cache, told of documents' asset changes; may stay unset.
  void setDuplicateCache(AssetKeyObserver* cache) { duplicateCache_ = cache; }
  AssetKeyObserver* duplicateCache() const { return duplicateCache_; }

  const QUrl& libraryUrl() const { return libraryUrl_; }
  const QString& workspaceId() const { return workspaceId_; }
  const QString& localClientId() const { return localClientId_; }
  const QUrl& statusFileUrl() const { return statusFileUrl_; }
  const QUrl& transactionsFolderUrl() const { return transactionsFolderUrl_; }
  const QUrl& filesFolderUrl() const { return filesFolderUrl_; }
  const QUrl& localChangesFolderUrl() const { return localChangesFolderUrl_; }
  const QUrl& localFilesFolderUrl() const { return localFilesFolderUrl_; }
  const QString& extForStorage() const { return extForStorage_; }
  const QYStringMapper& mapKind() const;
  const QYStringMapper& mapFieldRead() const;
  const QYStringMapper& mapFieldWrite() const;

  // The owner of the status and this device's files; change the status only through it.
  LocalChangeLog& changeLog() { return changeLog_; }
  ObjectContext& moc() { return moc_; }
  SerialQueue& queue() { return queue_; }
  SerialQueue& syncQueue() { return syncQueue_; }

  bool freshBuild() const { return freshBuild_; }
  void setFreshBuild(bool fresh) { freshBuild_ = fresh; }
  std::atomic<int64_t> syncRound{0};    // apply runs started
  std::atomic<bool> syncActive{false};  // an apply run is in progress
  // Sync runs queued so far (lazy ones when they fire).
  int64_t syncRunsQueued() const { return syncRunsQueued_; }

  // Told by each run when it ends: saved, and what it left waiting (RemoteApplyOutcome).
  void noteRunEnded(bool saved, const QStringList& waitsFor);
  // Runs that applied every other device's file the package held and saved them.
  int64_t completeRounds() const { return completeRounds_; }
  // "<client>/<index>" of the files the last run could not read whole.
  QStringList syncWaitsFor() const;

 private:
  void queueSyncRun();
  void applyUnstoredFiles();
  // Inserts the tombstones of the removals the store has saved, as from sync; main thread.
  void keepRemovedRecords();

  ObjectContext& moc_;
  SerialQueue& queue_;
  const QUrl libraryUrl_;
  const QString workspaceId_;
  const QString localClientId_;
  const QUrl statusFileUrl_;
  const QString extForStorage_;
  const QUrl transactionsFolderUrl_;
  const QUrl filesFolderUrl_;
  const QUrl localChangesFolderUrl_;
  const QUrl localFilesFolderUrl_;
  std::atomic<bool> freshBuild_;
  LocalChangeLog changeLog_;
  AssetKeyObserver* duplicateCache_ = nullptr;
  int changeObserverId_ = 0;
  int saveObserverId_ = 0;
  std::vector<RemovedRecord> removed_;  // main thread only

  // Also held while a run is tagged and queued, so runs reach the queue in the order of nr.
  std::mutex runMutex_;
  SyncRun run_;  // guarded by runMutex_
  // Lazy requests come from other threads; the debouncer takes one caller at a time.
  std::mutex debouncerMutex_;
  std::unique_ptr<QYDebouncer> debouncer_;  // guarded by debouncerMutex_
  // Raised by triggerSync: a lazy request made before it does not run.
  std::atomic<uint64_t> lazyGeneration_{0};
  std::atomic<int64_t> syncRunsQueued_{0};
  std::atomic<int64_t> completeRounds_{0};
  mutable std::mutex waitsForMutex_;
  QStringList waitsFor_;  // guarded by waitsForMutex_
  std::atomic<bool> closing_{false};
  // Declared last: destroyed first, so no run outlives the state above.
  SerialQueue syncQueue_;
};

}  // namespace qd

#endif  // QUILLDESK_SYNC_SYNC_DATA_OBSERVER_H_
