#include "sync/sync_data_observer.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "foundation/uid.h"
#include "platform/kit/dates.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/user_defaults.h"
#include "sync/change_record.h"
#include "sync/info_file.h"
#include "sync/local_change_collector.h"
#include "sync/remote_changes.h"
#include "sync/transaction.h"

#include <QDir>

namespace qd {
namespace {

constexpr double kLazySyncDelaySeconds = 0.5;

QUrl subfolderUrl(const QUrl& folder, const QString& name) {
  return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name) + QLatin1Char('/'));
}

// The path of a folder URL with its trailing "/", so that a prefix test never matches a
// sibling whose name merely begins alike.
QString folderPath(const QUrl& folder) {
  QString path = QDir::cleanPath(folder.toLocalFile());
  return path + QLatin1Char('/');
}

}  // namespace

SyncDataObserverCRDT::SyncDataObserverCRDT(SyncObserverSetup setup, ObjectContext& moc, SerialQueue& queue)
    : moc_(moc),
      queue_(queue),
      libraryUrl_(setup.libraryUrl),
      workspaceId_(setup.workspaceId),
      localClientId_(setup.status.localClientId),
      statusFileUrl_(setup.statusFileUrl),
      extForStorage_(setup.extForStorage),
      transactionsFolderUrl_(subfolderUrl(setup.libraryUrl, kTransactionsFolderName)),
      filesFolderUrl_(subfolderUrl(setup.libraryUrl, kAssetsFolderName)),
      localChangesFolderUrl_(subfolderUrl(transactionsFolderUrl_, localClientId_)),
      localFilesFolderUrl_(subfolderUrl(filesFolderUrl_, localClientId_)),
      freshBuild_(setup.freshBuild),
      changeLog_(LocalChangeLogLocation{localChangesFolderUrl_, statusFileUrl_, extForStorage_},
                 std::move(setup.status), queue),
      syncQueue_(QStringLiteral("com.vxledra.sync.read")) {
  LumoLogger::log().info(
      QStringLiteral("#sync observer ready url=%1, workspaceId=%2, client=%3, next index %4")
          .arg(libraryUrl_.toString(), workspaceId_, localClientId_)
          .arg(changeLog_.status().localIndex));
}

SyncDataObserverCRDT::~SyncDataObserverCRDT() {
  removeObservers();
  waitForRuns();
}

void SyncDataObserverCRDT::waitForRuns() {
  if (!isMainThread()) {
    syncQueue_.barrier();
    return;
  }
  auto idle = std::make_shared<std::atomic<bool>>(false);
  syncQueue_.async([idle] { *idle = true; });
  waitOnMainServing([idle] { return idle->load(); });
}

const QYStringMapper& SyncDataObserverCRDT::mapKind() const { return changeKindMapper(); }
const QYStringMapper& SyncDataObserverCRDT::mapFieldRead() const { return fieldReadMapper(); }
const QYStringMapper& SyncDataObserverCRDT::mapFieldWrite() const { return fieldWriteMapper(); }

// The changes come from this device's own log: applied as from sync, so that nothing is
// collected again.
void SyncDataObserverCRDT::applyUnstoredFiles() {
  const auto [first, last] = changeLog_.unstoredRange();
  const std::vector<QByteArray>& kept = changeLog_.keptAtOpening();
  if (first < last || !kept.empty()) {
    LumoLogger::log().info(QStringLiteral("#sync applying own transaction files %1 to %2 and %3 kept ones again")
                               .arg(first)
                               .arg(last - 1)
                               .arg(kept.size()));
    moc_.setApplyingSync(true);
    applyOwnFiles(*this, moc_, first, last, duplicateCache_);
    applyOwnKeptFiles(*this, moc_, kept, duplicateCache_);
    moc_.processPendingChanges();
    moc_.setApplyingSync(false);
    if (const std::optional<StoreError> error = moc_.save()) {
      LumoLogger::log().error(QStringLiteral("#sync own transaction files not saved: ") + error->message);
      return;
    }
  }
  changeLog_.markStored();
}

void SyncDataObserverCRDT::addObservers() {
  QD_SOFT_ASSERT(isMainThread());
  if (!changeObserverId_) {
    applyUnstoredFiles();
    changeObserverId_ =
        moc_.addChangeObserver([this](const ChangeNotification& report) { collectLocalChanges(report); });
    // Every change collected before a save is written by then (collectLocalChanges).
    saveObserverId_ = moc_.addSaveObserver([this](const SaveNotification&) {
      changeLog_.markStored();
      // Right after the save that removed the rows (their tombstones take the same uids), so
      // no sync run comes between.
      keepRemovedRecords();
    });
  }
  std::lock_guard lock(debouncerMutex_);
  debouncer_ = std::make_unique<QYDebouncer>(kLazySyncDelaySeconds);
}

void SyncDataObserverCRDT::keepRemovedRecords() {
  if (removed_.empty()) return;
  // What the user changed meanwhile is collected as such first.
  moc_.processPendingChanges();
  const std::vector<RemovedRecord> removed = std::move(removed_);
  removed_.clear();
  moc_.setApplyingSync(true);
  for (const RemovedRecord& record : removed) {
    const RecordPtr tombstone = moc_.insertNewObject(record.entityName);
    if (!tombstone) continue;
    for (const auto& [attribute, value] : record.values) tombstone->setSilentPrimitiveValue(attribute, value);
  }
  moc_.processPendingChanges();
  moc_.setApplyingSync(false);
  if (const std::optional<StoreError> error = moc_.save())
    LumoLogger::log().error(QStringLiteral("#sync tombstones of removed records not saved: ") + error->message);
}

void SyncDataObserverCRDT::removeObservers() {
  closing_ = true;
  {
    std::lock_guard lock(debouncerMutex_);
    debouncer_.reset();  // cancels what is pending
  }
  if (changeObserverId_) {
    // Changes made just before closing are not reported yet; they belong in the log too, and
    // in the store, so that the status counts them when the library has closed.
    if (isMainThread()) {
      moc_.processPendingChanges();
      if (!moc_.hasChanges() || !moc_.save()) changeLog_.markStored();
      keepRemovedRecords();
    }
    moc_.removeObserver(changeObserverId_);
    moc_.removeObserver(saveObserverId_);
    changeObserverId_ = 0;
    saveObserverId_ = 0;
  }
  changeLog_.drain();
}

void SyncDataObserverCRDT::setSyncRun(SyncRun run) {
  std::lock_guard lock(runMutex_);
  run_ = std::move(run);
}

void SyncDataObserverCRDT::queueSyncRun() {
  std::lock_guard queueing(runMutex_);
  // The tag's uid is the start of a fresh uid, whose first characters are its random part.
  const SyncRunTag tag{syncRunsQueued_++, qyUUID().left(6)};
  LumoLogger::log().info(QStringLiteral("#op init ") + tag.text());
  syncQueue_.async([this, tag] {
    if (closing_) return;  // queued before the library closed
    SyncRun run;
    {
      std::lock_guard lock(runMutex_);
      run = run_;
    }
    if (run) run(*this, tag);
  });
}

void SyncDataObserverCRDT::triggerSync() {
  ++lazyGeneration_;
  // The library's timer calls here every few seconds: a file that failed to write (a full
  // disk, a folder the drive had locked) gets its next try without waiting for a change.
  changeLog_.retryPending();
  queueSyncRun();
}

void SyncDataObserverCRDT::triggerLazySync(const std::optional<QUrl>& url) {
  if (UserDefaults::standard().boolValue(QStringLiteral("SyncIgnoreFileChanges"))) return;
  const LumoLogger& log = LumoLogger::log();
  if (url && url->isLocalFile()) {
    const QString path = QDir::cleanPath(url->toLocalFile()) + QLatin1Char('/');
    if (path.startsWith(folderPath(transactionsFolderUrl_)) &&
        !path.startsWith(folderPath(localChangesFolderUrl_))) {
      log.info(QStringLiteral("Skip changed folder: ") + url->toString());
      return;
    }
  }
  log.info(QStringLiteral("🔫 triggerLazySync"));
  std::lock_guard lock(debouncerMutex_);
  if (!debouncer_) return;
  const uint64_t generation = lazyGeneration_.load();
  debouncer_->call([this, generation] {
    if (generation != lazyGeneration_.load()) return;  // a direct trigger came after it
    LumoLogger::log().info(QStringLiteral("🧨 Performing lazy sync"));
    queueSyncRun();
  });
}

void SyncDataObserverCRDT::collectLocalChanges(const ChangeNotification& report) {
  const LumoLogger& log = LumoLogger::log();
  log.info(QStringLiteral("🕵🏻‍♂️ Collecting changes isRemote=") +
           (report.fromSync ? QStringLiteral("true") : QStringLiteral("false")));
  if (!isMainThread()) {
    log.warn(QStringLiteral("🕵🏻‍♂️ Not on main thread"));
    return;
  }
  const QDateTime now = Clock::now();
  CollectedChanges collected = collectChanges(report, CollectorInput{localClientId_, now, duplicateCache_});
  for (RemovedRecord& record : collected.removed) removed_.push_back(std::move(record));
  if (!collected.changes.empty()) {
    changeLog_.append(encodeTransaction(collected.changes, now.toSecsSinceEpoch()));
    // Durable before the store can save the changes: a crash after the save must not leave
    // changes in the store that no file carries to the other devices.
    changeLog_.drain();
  }
  postInterfaceUpdates(collected);
}

void SyncDataObserverCRDT::noteRunEnded(bool saved, const QStringList& waitsFor) {
  {
    std::lock_guard lock(waitsForMutex_);
    // A file that stays unreadable is told once, not at every run.
    for (const QString& file : waitsFor)
      if (!waitsFor_.contains(file)) LumoLogger::log().warn(QStringLiteral("#sync waits for ") + file);
    waitsFor_ = waitsFor;
  }
  // A run cut short by closing left files unread.
  if (saved && waitsFor.isEmpty() && !closing_) ++completeRounds_;
}

QStringList SyncDataObserverCRDT::syncWaitsFor() const {
  std::lock_guard lock(waitsForMutex_);
  return waitsFor_;
}

}  // namespace qd
