/*
 * Keeps records together with their unsaved changes and passes these on when saved. A change goes
 * two ways: into overlay_, the pending row of its object id, which save later writes out, and into
 * the report lists, which processPendingChanges turns into one notification and one undo step. The
 * context on the main thread saves to the SQLite store; a child has a queue of its own and saves
 * by having its parent merge the changes. A context is changed on its own queue, and overlay_
 * under overlayMutex_ besides, because children read their parent's unsaved rows from other
 * threads.
 */
#include "platform/store/object_context.h"

#include "platform/kit/log.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/sqlite_store.h"

#include <QCoreApplication>
#include <QThread>

#include <tuple>

namespace qd {

// What a child's save hands to its parent.
struct ObjectContext::ChangeSet {
  struct Inserted {
    ObjectId id;
    std::vector<Value> values;
  };
  // changes holds the changed attributes alone, by index; notified has one flag for each attribute
  // of the entity, telling which of the changes are to be reported in the parent.
  struct Updated {
    ObjectId id;
    std::map<int, Value> changes;
    std::vector<bool> notified;
  };
  std::vector<Inserted> inserted;
  std::vector<Updated> updated;
  std::vector<ObjectId> deleted;
};

namespace {

void logLine(int level, const char* function, int line, const QString& message) {
  LumoLog::shared().logLevel(level, __FILE__, function, line, std::nullopt, message);
}

}  // namespace

ObjectContext::ObjectContext(std::shared_ptr<SqliteStore> store)
    : concurrency_(Concurrency::MainQueue), store_(std::move(store)), undoManager_(std::make_unique<VXUndoManager>()) {
  // Edits become an undo step when they are processed, so the undo manager is given a way to have
  // the waiting ones processed.
  undoManager_->setCheckpoint([this] { processPendingChanges(); });
}

// A child shares the parent's store and has no undo manager. It does not own its parent, which
// must outlive it.
ObjectContext::ObjectContext(ObjectContext* parent)
    : concurrency_(Concurrency::PrivateQueue),
      parent_(parent),
      store_(parent->store_),
      queue_(std::make_unique<SerialQueue>("Private object context")) {}

ObjectContext::~ObjectContext() {
  // Queued work finishes while every member is still there, the queue too: work that runs
  // meanwhile is still on its context's queue, and what it performs there runs as well.
  if (queue_) queue_->stop();
  if (releaseQueue_) releaseQueue_->stop();
  // After the queues have stopped, so work still queued there finds the context alive, while tasks
  // posted to the main thread and run later find it gone and do nothing.
  alive_.reset();
  // Records stay readable without their context: those not read yet read their values now.
  for (auto& [id, weak] : registered_)
    if (RecordPtr record = weak.lock(); record && record->unread_) readStoredValues(*record);
  // A record may outlive its context and must not keep pointing at it. Detached once the unread
  // ones have their values.
  for (auto& [id, weak] : registered_)
    if (RecordPtr record = weak.lock()) record->context_ = nullptr;
  for (auto& [id, record] : changed_) record->context_ = nullptr;
}

std::unique_ptr<ObjectContext> ObjectContext::newChildContext() {
  return std::unique_ptr<ObjectContext>(new ObjectContext(this));
}

const ObjectModel& ObjectContext::model() const { return store_->model(); }

// The main context reads through the writing connection and a child through the reading one;
// saveToStore chooses its lock order by whether the store has a reader.
StoreConnection& ObjectContext::storeConnection() const { return parent_ ? store_->reader() : store_->writer(); }
const QString& ObjectContext::storePath() const { return store_->path(); }

// Without a queue of its own the context belongs to the application's main thread; before there is
// an application object the answer is false.
bool ObjectContext::isOnContextQueue() const {
  if (queue_) return queue_->isCurrent();
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Warns and lets the call go on; it stops nothing.
void ObjectContext::checkQueue(const char* function) const {
  if (!isOnContextQueue())
    logLine(kLogWarning, function, __LINE__,
            QString("object context used off its queue in %1: records may be corrupted").arg(function));
}

// Returns at once. The changes the work makes are reported together right after it, which on a
// child is what gets them processed, as scheduleProcessing does nothing there.
void ObjectContext::perform(std::function<void()> work) {
  auto run = [this, work = std::move(work)] {
    work();
    processPendingChanges();
  };
  if (queue_) queue_->async(std::move(run));
  else postToMain(std::move(run));
}

void ObjectContext::performAndWait(const std::function<void()>& work) {
  // Waiting for the queue one is already on would deadlock, so the work runs in place. Its changes
  // stay pending until the enclosing work, a save or a scheduled round processes them.
  if (isOnContextQueue()) {
    work();
    return;
  }
  auto run = [&] {
    work();
    processPendingChanges();
  };
  if (queue_) queue_->sync(run);
  else runOnMainAndWait(run);
}

RecordPtr ObjectContext::insertNewObject(const QString& entityName) {
  checkQueue(__func__);
  const EntityDescription* entity = model().entity(entityName);
  if (!entity) {
    logLine(kLogWarning, __func__, __LINE__, "no entity named " + entityName);
    return nullptr;
  }
  RecordPtr record = Record::make(*entity);
  // The id is final from the start: the row is saved under it, and a parent that merges the record
  // takes it over.
  record->id_ = store_->allocateId(*entity);
  record->context_ = this;
  PendingRow row;
  row.state = RowState::Inserted;
  row.values.reserve(entity->attributeCount());
  // Scalar attributes start from their zero or false, the others unset. All are flagged as changed
  // below, as no stored row stands behind them.
  for (const auto& attribute : entity->attributes()) row.values.push_back(attribute.defaultValue);
  record->attachValues(row.values, true);
  row.changed.assign(entity->attributeCount(), true);
  row.notified.assign(entity->attributeCount(), true);
  {
    std::lock_guard guard(overlayMutex_);
    overlay_.emplace(record->id_, std::move(row));
    indexOverlayRow(record->id_, true);
  }
  // registered_ refers to the record weakly, changed_ keeps it alive until it is saved even if the
  // caller lets it go.
  registered_[record->id_] = record;
  changed_[record->id_] = record;
  if (reportsChanges()) {
    reportInserted_.push_back(record);
    reportInsertedIds_.insert(record->id_);
    if (applyingSync_) reportFromSync_ = true;
  }
  // Comes after the registration, so values set in it find the pending row and count as part of
  // the insertion.
  record->awakeFromInsert();
  scheduleProcessing();
  return record;
}

// Expects the record to hold its new values already: they are copied from it into the pending row,
// while the changes carry the old ones for the report.
void ObjectContext::recordDidChange(Record& record, const std::vector<ValueChange>& changes) {
  ObjectId id = record.id_;
  {
    std::lock_guard guard(overlayMutex_);
    auto [it, created] = overlay_.try_emplace(id);
    PendingRow& row = it->second;
    if (created) {
      int n = record.entity().attributeCount();
      row.values.resize(n);
      row.changed.assign(n, false);
      row.notified.assign(n, false);
      // Noted with the first change and then kept, so the store is given the version the edits
      // started from.
      row.baseVersion = record.version_;
      indexOverlayRow(id, false);
    }
    for (const ValueChange& change : changes) {
      // Tested before the flag is set, so an attribute changed five times is indexed once. An
      // inserted row has all flags set and gets no entry here.
      if (!row.changed[change.index]) indexOverlayRow(id, false, change.index);
      row.values[change.index] = record.values_[change.index];
      row.changed[change.index] = true;
      if (change.notify) row.notified[change.index] = true;
    }
  }
  // An unsaved change must not vanish with the last outside reference to the record.
  if (auto [held, created] = changed_.try_emplace(id); created) held->second = record.shared_from_this();
  const bool notified = std::any_of(changes.begin(), changes.end(), [](const ValueChange& c) { return c.notify; });
  // A change without notify is saved like the others but reaches neither observers nor undo.
  if (!notified || !reportsChanges()) return;
  if (applyingSync_) reportFromSync_ = true;
  // A record inserted in the same round is reported as inserted, with its values as they are by
  // then.
  if (!reportInsertedIds_.count(id)) {
    auto [it, created] = reportUpdated_.try_emplace(id);
    if (created) it->second.record = record.shared_from_this();
    // The first previous value of the round stays: for a title going A, B, C the report keeps A.
    for (const ValueChange& change : changes)
      if (change.notify) it->second.previous.try_emplace(change.index, change.previous);
  }
  scheduleProcessing();
}

void ObjectContext::deleteObject(const RecordPtr& record) {
  checkQueue(__func__);
  if (!record || record->context_ != this) {
    logLine(kLogWarning, __func__, __LINE__, "deleteObject: the record belongs to another context");
    return;
  }
  ObjectId id = record->id_;
  // Undo re-inserts the record as it was, large values included.
  for (int i = 0; i < record->entity().attributeCount(); ++i) record->ensureLoaded(i);
  PendingReport report{record, {}};
  // The record leaves the list of updates, and the old values noted there go with the deletion, so
  // the round does not report it twice.
  if (auto it = reportUpdated_.find(id); it != reportUpdated_.end()) {
    report.previous = std::move(it->second.previous);
    reportUpdated_.erase(it);
  }
  auto row = overlay_.find(id);
  if (row != overlay_.end() && row->second.state == RowState::Deleted) return;
  if (applyingSync_) reportFromSync_ = true;
  if (row != overlay_.end() && row->second.state == RowState::Inserted) {
    // Never saved: the record simply leaves the context.
    {
      std::lock_guard guard(overlayMutex_);
      overlay_.erase(id);
    }
    changed_.erase(id);
    registered_.erase(id);
    // An insertion nobody has heard of yet cancels out with the deletion, and neither is reported.
    // If it was reported in an earlier round, the deletion is reported too.
    auto inserted = std::find(reportInserted_.begin(), reportInserted_.end(), record);
    if (inserted != reportInserted_.end()) {
      reportInserted_.erase(inserted);
      // The ids are a multiset; erasing by iterator takes off one entry, to match the one taken
      // from reportInserted_.
      reportInsertedIds_.erase(reportInsertedIds_.find(id));
      return;
    }
  } else {
    {
      std::lock_guard guard(overlayMutex_);
      // A row already there keeps its values and changed flags, from which reinsert can restore
      // the unsaved edits.
      auto [it, created] = overlay_.try_emplace(id);
      if (created) {
        int n = record->entity().attributeCount();
        it->second.values.resize(n);
        it->second.changed.assign(n, false);
        it->second.notified.assign(n, false);
        it->second.baseVersion = record->version_;
      }
      it->second.state = RowState::Deleted;
      indexOverlayRow(id, true);
    }
    changed_[id] = record;
  }
  if (reportsChanges()) reportDeleted_.push_back(std::move(report));
  scheduleProcessing();
}

// Takes a deletion back for undo. If the deletion is not saved yet, the stored row still exists
// and the pending row returns to what it was; otherwise the record becomes an insertion under its
// old id.
void ObjectContext::reinsert(const RecordPtr& record) {
  ObjectId id = record->id_;
  {
    std::lock_guard guard(overlayMutex_);
    auto it = overlay_.find(id);
    if (it != overlay_.end() && it->second.state == RowState::Deleted) {
      // The flags survive the deletion: one set means edits that still wait to be saved, none
      // means the record equals its stored row and needs no pending row.
      bool anyChange = std::find(it->second.changed.begin(), it->second.changed.end(), true) != it->second.changed.end();
      if (anyChange) it->second.state = RowState::Updated;
      else overlay_.erase(it);
    } else {
      PendingRow row;
      row.state = RowState::Inserted;
      // Complete, since deleteObject loaded all attributes, large ones included, before the record
      // went.
      row.values = record->values_;
      row.changed.assign(row.values.size(), true);
      row.notified.assign(row.values.size(), true);
      overlay_[id] = std::move(row);
      indexOverlayRow(id, true);
    }
  }
  // A saved deletion took the record out of registered_, so it has to be entered again to be found
  // by its id.
  registered_[id] = record;
  changed_[id] = record;
  reportInserted_.push_back(record);
  reportInsertedIds_.insert(record->id_);
  scheduleProcessing();
}

void ObjectContext::scheduleProcessing() {
  // A child's changes are processed at the end of perform or by save. On the main thread one
  // posted round serves all changes made before it runs.
  if (queue_ || processingScheduled_) return;
  processingScheduled_ = true;
  std::weak_ptr<int> alive = alive_;
  postToMain([this, alive] {
    // The context may be destroyed before the event loop gets here; the weak pointer tells without
    // touching it.
    if (!alive.lock()) return;
    // Cleared before processing, so that changes made by observers can schedule the next round.
    processingScheduled_ = false;
    processPendingChanges();
  });
}

void ObjectContext::processPendingChanges() {
  if (reportInserted_.empty() && reportUpdated_.empty() && reportDeleted_.empty()) return;
  ChangeNotification notification;
  // One change from sync marks the whole round.
  notification.fromSync = reportFromSync_;
  // With nobody to tell and nothing to undo (a sync run's child context) the report is
  // dropped without being made.
  const bool wanted = !changeObservers_.empty() || (undoManager_ && !notification.fromSync);
  if (wanted) makeReport(notification);
  // Taken whole, so that what observers change meanwhile goes into the next report.
  const size_t items = reportInserted_.size() + reportUpdated_.size() + reportDeleted_.size();
  auto reported = std::make_shared<std::tuple<std::vector<RecordPtr>, std::unordered_multiset<ObjectId>,
                                              std::unordered_map<ObjectId, PendingReport>, std::vector<PendingReport>>>(
      std::move(reportInserted_), std::move(reportInsertedIds_), std::move(reportUpdated_), std::move(reportDeleted_));
  // A container that was moved from is valid but not necessarily empty, hence the explicit
  // clearing.
  reportInserted_.clear();
  reportInsertedIds_.clear();
  reportUpdated_.clear();
  reportDeleted_.clear();
  reportFromSync_ = false;
  if (!notification.isEmpty()) {
    // What sync applied is another device's edit: undoing it here would send its reversal
    // to every device as this user's change.
    if (!notification.fromSync) registerUndo(notification);
    // A copy, so an observer may add or remove observers while it is being called.
    auto observers = changeObservers_;
    for (const auto& [id, observer] : observers) observer(notification);
  }
  release(std::make_shared<std::pair<decltype(reported), ChangeNotification>>(std::move(reported),
                                                                               std::move(notification)),
          items);
}

void ObjectContext::makeReport(ChangeNotification& notification) const {
  notification.inserted.reserve(reportInserted_.size());
  notification.updated.reserve(reportUpdated_.size());
  notification.deleted.reserve(reportDeleted_.size());
  // Each attribute that is set is listed with an unset previous value, as if it had gone from
  // nothing to its present value.
  for (const RecordPtr& record : reportInserted_) {
    RecordChange change{record, {}};
    for (int i = 0; i < record->entity().attributeCount(); ++i)
      if (!record->values_[i].isMissing()) change.previousValues.emplace(record->entity().attribute(i).name, Value());
    notification.inserted.push_back(std::move(change));
  }
  // Values back at where they began are left out: a title going A, B, A is no change, and a record
  // without other changes is not reported at all.
  for (auto& [id, report] : reportUpdated_) {
    RecordChange change{report.record, {}};
    for (const auto& [index, previous] : report.previous)
      if (!(report.record->values_[index] == previous))
        change.previousValues.emplace(report.record->entity().attribute(index).name, previous);
    if (!change.previousValues.empty()) notification.updated.push_back(std::move(change));
  }
  // Lists what had changed but was not reported before the deletion; these old values are not
  // compared with the present ones.
  for (const PendingReport& report : reportDeleted_) {
    RecordChange change{report.record, {}};
    for (const auto& [index, previous] : report.previous)
      change.previousValues.emplace(report.record->entity().attribute(index).name, previous);
    notification.deleted.push_back(std::move(change));
  }
}

void ObjectContext::registerUndo(const ChangeNotification& notification) {
  if (!undoManager_) return;
  // Inserted and updated records are held by their ids and found again when undone: held
  // whole, the records of a large import would stay in memory, texts and all, for as long as
  // the undo does. A deleted record is put back from its values, so it is kept.
  struct Updated {
    ObjectId id;
    std::map<QString, Value> previousValues;
  };
  std::vector<ObjectId> inserted;
  std::vector<Updated> updated;
  std::vector<RecordPtr> deleted;
  inserted.reserve(notification.inserted.size());
  for (const RecordChange& change : notification.inserted) inserted.push_back(change.record->objectId());
  for (const RecordChange& change : notification.updated)
    updated.push_back({change.record->objectId(), change.previousValues});
  for (const RecordChange& change : notification.deleted) deleted.push_back(change.record);
  // May capture this, since the context owns the undo manager. What the step changes is pending
  // like any other edit and is reported in its turn.
  undoManager_->registerUndo([this, inserted = std::move(inserted), updated = std::move(updated),
                              deleted = std::move(deleted)] {
    // Deleted records return first, then old values are set, and inserted records go last. A
    // record no longer found by its id is passed over.
    for (const RecordPtr& record : deleted) reinsert(record);
    for (const Updated& change : updated)
      if (RecordPtr record = existingObject(change.id))
        for (const auto& [key, previous] : change.previousValues) record->setKVOPrimitiveValue(key, previous);
    for (ObjectId id : inserted)
      if (RecordPtr record = existingObject(id)) deleteObject(record);
  });
}

bool ObjectContext::hasChanges() const { return !overlay_.empty(); }

bool ObjectContext::reportsChanges() const { return undoManager_ || !changeObservers_.empty(); }

// With an attribute, enters the id in that attribute's list alone; without one, in the list of all
// rows and, for an inserted or deleted row, also in whole. Entries are not taken out one by one,
// so an id may stand here twice, as after an update and a deletion, or after its row has gone. The
// caller holds overlayMutex_.
void ObjectContext::indexOverlayRow(ObjectId id, bool whole, int attribute) {
  OverlayIndex& index = overlayIndex_[id.entity];
  if (attribute >= 0) {
    // The lists grow to the highest attribute index changed so far.
    if (index.byAttribute.size() <= static_cast<size_t>(attribute)) index.byAttribute.resize(attribute + 1);
    index.byAttribute[attribute].push_back(id);
    return;
  }
  index.all.push_back(id);
  if (whole) index.whole.push_back(id);
}

// Rows and index go together, under the caller's lock on overlayMutex_.
void ObjectContext::clearOverlay() {
  overlay_.clear();
  overlayIndex_.clear();
}

// Destroying many records would hold up the main thread, so from 256 items on a side queue does
// it; 255 are freed here. A child is off the main thread already. The caller must hand over its
// last reference, or the freeing happens wherever that one ends.
void ObjectContext::release(std::shared_ptr<void> garbage, size_t items) {
  constexpr size_t kReleasedAsideFrom = 256;
  if (queue_ || items < kReleasedAsideFrom) return;
  if (!releaseQueue_) releaseQueue_ = std::make_unique<SerialQueue>(QStringLiteral("Object context release"));
  releaseQueue_->async([garbage = std::move(garbage)]() mutable { garbage.reset(); });
}

// Change and save observers draw their ids from one counter, so an id belongs to one of them and
// removeObserver can simply try both.
int ObjectContext::addChangeObserver(std::function<void(const ChangeNotification&)> observer) {
  changeObservers_.emplace(nextObserverId_, std::move(observer));
  return nextObserverId_++;
}

int ObjectContext::addSaveObserver(std::function<void(const SaveNotification&)> observer) {
  saveObservers_.emplace(nextObserverId_, std::move(observer));
  return nextObserverId_++;
}

void ObjectContext::removeObserver(int id) {
  changeObservers_.erase(id);
  saveObservers_.erase(id);
}

// Pending changes are processed first, so what observers alter in response is saved along. With
// nothing unsaved it succeeds without calling pushed, which the main context does not call at all.
std::optional<StoreError> ObjectContext::save(const std::function<void()>& pushed) {
  checkQueue(__func__);
  processPendingChanges();
  if (overlay_.empty()) return std::nullopt;
  return parent_ ? saveToParent(pushed) : saveToStore();
}

std::optional<StoreError> ObjectContext::saveToStore() {
  WriteBatch batch;
  // Values are copied into the batch, not moved, because children may go on reading these rows
  // until the commit, and a failed save needs them again.
  for (const auto& [id, row] : overlay_) {
    switch (row.state) {
      case RowState::Inserted: batch.inserts.push_back({id, row.values}); break;
      case RowState::Updated: {
        // An update carries its changed attributes alone, with the version the edits were based
        // on.
        WriteBatch::Update update{id, row.baseVersion, {}};
        update.changes.reserve(std::count(row.changed.begin(), row.changed.end(), true));
        for (size_t i = 0; i < row.changed.size(); ++i)
          if (row.changed[i]) update.changes.emplace_back(static_cast<int>(i), row.values[i]);
        batch.updates.push_back(std::move(update));
        break;
      }
      case RowState::Deleted: batch.deletes.push_back({id, row.baseVersion}); break;
    }
  }
  // A child's read holds the overlay lock shared from before its first statement to after its
  // last, so the rows are cleared only between two reads. With a reader, the rows are written
  // and committed without that lock: a read that sees the commit still finds the rows it saved
  // here, unsaved, and answers as it would have before the commit. Every read takes a row held
  // unsaved from here over its stored form, and the commit changes only these rows and what
  // derives from them (text indexes, and the joined titles of rows naming a changed record,
  // which a fetch reads in memory while such a record is unsaved: titleKeysFor). Without a
  // reader, children read through the writer, and the lock is taken first, as their reads take
  // the two.
  std::unique_lock overlayGuard(overlayMutex_, std::defer_lock);
  if (!store_->hasReader()) overlayGuard.lock();
  StoreError error;
  std::optional<QHash<int64_t, int64_t>> versions;
  {
    // Held for the write alone, so it is free again when the overlay is cleared and the observers
    // run.
    std::lock_guard storeGuard(store_->writer().mutex);
    versions = store_->write(batch, &error);
  }
  // On failure the overlay and changed_ are untouched, so the save can be tried again.
  if (!versions) return error;
  SaveNotification notification;
  for (const auto& [id, row] : overlay_) {
    RecordPtr record = changed_.at(id);
    if (row.state == RowState::Deleted) {
      registered_.erase(id);
      notification.deleted.push_back(record);
      continue;
    }
    // The next edit takes this as its base version. A row the store gives no version for keeps the
    // one it had.
    record->version_ = versions->value(id.row, record->version_);
    (row.state == RowState::Inserted ? notification.inserted : notification.updated).push_back(record);
  }
  std::unordered_map<ObjectId, PendingRow> saved;
  std::unordered_map<int, OverlayIndex> savedIndex;
  if (!overlayGuard.owns_lock()) overlayGuard.lock();
  // Swapped out instead of cleared: children wait for the lock only as long as the swap takes, and
  // the rows are destroyed later.
  saved.swap(overlay_);
  savedIndex.swap(overlayIndex_);
  overlayGuard.unlock();
  std::unordered_map<ObjectId, RecordPtr> savedRecords;
  // Emptied before the observers run, so an edit made by one starts a new pending row.
  savedRecords.swap(changed_);
  auto observers = saveObservers_;
  for (const auto& [id, observer] : observers) observer(notification);
  // Counted first, as the rows are moved away in the next statement.
  const size_t items = saved.size();
  release(std::make_shared<std::tuple<WriteBatch, decltype(saved), decltype(savedIndex), decltype(savedRecords),
                                      SaveNotification>>(std::move(batch), std::move(saved), std::move(savedIndex),
                                                         std::move(savedRecords), std::move(notification)),
          items);
  return std::nullopt;
}

// Hands the changes to the parent's unsaved rows; they reach the store when the parent saves.
std::optional<StoreError> ObjectContext::saveToParent(const std::function<void()>& pushed) {
  ChangeSet changes;
  for (const auto& [id, row] : overlay_) {
    switch (row.state) {
      case RowState::Inserted: changes.inserted.push_back({id, row.values}); break;
      case RowState::Updated: {
        ChangeSet::Updated updated{id, {}, row.notified};
        for (size_t i = 0; i < row.changed.size(); ++i)
          if (row.changed[i]) updated.changes.emplace(static_cast<int>(i), row.values[i]);
        changes.updated.push_back(std::move(updated));
        break;
      }
      case RowState::Deleted: changes.deleted.push_back(id); break;
    }
  }
  std::optional<StoreError> error;
  bool fromSync = applyingSync_;
  // The child's queue waits while the merge runs on the parent's. After an error the child keeps
  // its changes and can save again.
  parent_->performAndWait([&] { error = parent_->merge(changes, fromSync, mergePolicy_); });
  if (error) return error;
  // Called on the child's queue once the parent has the changes, before the child's own observers
  // hear of it.
  if (pushed) pushed();
  SaveNotification notification;
  for (const auto& [id, row] : overlay_) {
    RecordPtr record = changed_.at(id);
    if (row.state == RowState::Deleted) registered_.erase(id);
    (row.state == RowState::Inserted  ? notification.inserted
     : row.state == RowState::Updated ? notification.updated
                                      : notification.deleted)
        .push_back(record);
  }
  {
    std::lock_guard guard(overlayMutex_);
    clearOverlay();
  }
  changed_.clear();
  auto observers = saveObservers_;
  for (const auto& [id, observer] : observers) observer(notification);
  return std::nullopt;
}

// Loads records a coming merge will name, without waiting for them. They are kept in readAhead_
// because registered_ is weak and would lose them; the next successful merge lets go of them.
void ObjectContext::readAheadInParent(std::vector<ObjectId> ids) {
  ObjectContext* parent = parent_;
  if (!parent || ids.empty()) return;
  std::weak_ptr<int> alive = parent->alive_;
  auto read = [parent, alive, ids = std::move(ids)] {
    if (!alive.lock()) return;  // the parent closed before it came to it
    std::vector<RecordPtr> records = parent->loadStoredRecords(ids);
    parent->readAhead_.insert(parent->readAhead_.end(), std::make_move_iterator(records.begin()),
                              std::make_move_iterator(records.end()));
  };
  if (parent->queue_) parent->queue_->async(std::move(read));
  else postToMain(std::move(read));
}

// Takes over a child's changes on this context's queue, all or none: conflicts are looked for
// before the first change is made.
std::optional<StoreError> ObjectContext::merge(ChangeSet& changes, bool fromSync,
                                              const MergePolicy& policy) {
  // Reported first, so that the policy sees what observers made of this context's own changes.
  processPendingChanges();
  StoreError error;
  error.message = "the parent context cannot take the child's changes";
  // A record that is gone or deleted here adds a line to the error and gives null; the loop goes
  // on, so the child learns of all conflicts at once.
  auto resolve = [&](ObjectId id) {
    RecordPtr record = existingObject(id, &error);
    if (record && !record->isDeleted()) return record;
    error.details << QString("conflict: %1 row %2 was deleted in the parent context")
                         .arg(model().entity(id.entity).name())
                         .arg(id.row);
    return RecordPtr();
  };
  // Read together: the records a child's save names are mostly not held here yet.
  std::vector<ObjectId> named;
  named.reserve(changes.updated.size() + changes.deleted.size());
  for (const auto& updated : changes.updated) named.push_back(updated.id);
  named.insert(named.end(), changes.deleted.begin(), changes.deleted.end());
  // Held to the end of the merge, since registered_ alone would not keep the records alive for
  // resolve.
  const std::vector<RecordPtr> loaded = loadStoredRecords(named);
  // By position in changes.updated, then changes.deleted.
  std::vector<RecordPtr> targets;
  targets.reserve(named.size());
  for (ObjectId id : named) targets.push_back(resolve(id));
  // Past this point no target is null, as each null has left a line in the details.
  if (!error.details.isEmpty()) return error;

  const size_t rows = changes.inserted.size() + changes.updated.size() + changes.deleted.size();
  {
    // Reserving may rehash the map, which must not happen under a child's read.
    std::lock_guard guard(overlayMutex_);
    overlay_.reserve(overlay_.size() + rows);
  }
  changed_.reserve(changed_.size() + rows);
  reportUpdated_.reserve(reportUpdated_.size() + changes.updated.size());
  bool wasApplyingSync = applyingSync_;
  applyingSync_ = fromSync;
  for (auto& inserted : changes.inserted) {
    // A record object of its own for the same id; the child keeps using its own.
    RecordPtr record = Record::make(model().entity(inserted.id.entity));
    record->id_ = inserted.id;
    record->context_ = this;
    // Before the values are moved into the pending row below.
    record->attachValues(inserted.values, true);
    PendingRow row;
    row.state = RowState::Inserted;
    row.values = std::move(inserted.values);
    row.changed.assign(row.values.size(), true);
    row.notified.assign(row.values.size(), true);
    {
      std::lock_guard guard(overlayMutex_);
      overlay_[inserted.id] = std::move(row);
      indexOverlayRow(inserted.id, true);
    }
    registered_[inserted.id] = record;
    changed_[inserted.id] = record;
    reportInserted_.push_back(record);
    reportInsertedIds_.insert(record->id_);
    if (fromSync) reportFromSync_ = true;
  }
  for (size_t k = 0; k < changes.updated.size(); ++k) {
    auto& updated = changes.updated[k];
    Record& record = *targets[k];
    std::map<int, Value> values = std::move(updated.changes);
    // The policy gets the record as it is here, before the child's values are stored in it.
    if (policy) policy(record, values);
    record.storeChanges(values, updated.notified);
  }
  // The deletions follow the updates in targets: with three updates and two deletions they are at
  // 3 and 4.
  for (size_t k = changes.updated.size(); k < targets.size(); ++k) deleteObject(targets[k]);
  // Runs while the child's origin still applies. Edits made before the merge were reported at its
  // start, so a sync does not mark them as its own and they keep their undo.
  processPendingChanges();
  applyingSync_ = wasApplyingSync;
  readAhead_.clear();  // what the merge changed, changed_ keeps
  return std::nullopt;
}

}  // namespace qd
