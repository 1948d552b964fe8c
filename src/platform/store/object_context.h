// Object contexts: the scratch pads in which records are fetched, inserted, changed and
// deleted, and from which changes are saved.
//
// A main context works over the store file and is used on the main thread only. A child
// context (newChildContext) has its own serial queue and is used only inside perform or
// performAndWait; its fetches see its parent's unsaved state, and its save pushes its
// changes into the parent, which then reports and undoes them as its own (changes applied
// by sync are reported, never undone).
//
// Changes are reported when pending changes are processed: explicitly, before a save, at
// the end of a perform block, and for a main context soon after the change on the main
// thread's event loop. Each report lists the inserted, updated and deleted records with
// the keys changed since the previous report and each key's previous value.
//
// Records must not be used across contexts; hand over object ids instead.

#ifndef QUILLDESK_PLATFORM_STORE_OBJECT_CONTEXT_H_
#define QUILLDESK_PLATFORM_STORE_OBJECT_CONTEXT_H_

#include "platform/store/fetch_request.h"
#include "platform/store/object_id.h"
#include "platform/store/record.h"
#include "platform/store/store_error.h"
#include "platform/store/stored_row_view.h"
#include "platform/store/undo_manager.h"
#include "platform/store/writer_first_mutex.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qd {

class SerialQueue;
class SqliteStore;
struct StoreConnection;
struct StoredRow;

struct RecordChange {
  RecordPtr record;
  // Keys changed since the previous report, each with its value before the first change.
  std::map<QString, Value> previousValues;
};

struct ChangeNotification {
  std::vector<RecordChange> inserted;
  std::vector<RecordChange> updated;
  std::vector<RecordChange> deleted;
  bool fromSync = false;  // the changes were made while the context was applying sync

  bool isEmpty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

struct SaveNotification {
  std::vector<RecordPtr> inserted;
  std::vector<RecordPtr> updated;
  std::vector<RecordPtr> deleted;
};

// Stored rows of one fetch, made into records without their values: the first use of one
// reads the values of all of them that are still waiting (one statement), so that a fetch of
// many rows costs little more than their ids and a list read in order costs one read per group.
struct UnreadRows {
  int entity = -1;
  std::vector<int64_t> rows;
};

// What a parent takes of one record that a child's save updates, decided on the parent's
// queue at the save: `target` is the parent's record as it is then, `changes` the child's
// new values by attribute index, which the policy may replace or drop.
using MergePolicy = std::function<void(const Record& target, std::map<int, Value>& changes)>;

class ObjectContext {
 public:
  enum class Concurrency { MainQueue, PrivateQueue };

  // A main-queue context over an open store, with an undo manager.
  explicit ObjectContext(std::shared_ptr<SqliteStore> store);
  ~ObjectContext();
  ObjectContext(const ObjectContext&) = delete;
  ObjectContext& operator=(const ObjectContext&) = delete;

  // A private-queue child of this context, without undo manager. The child must be
  // dropped before its parent.
  std::unique_ptr<ObjectContext> newChildContext();

  Concurrency concurrency() const { return concurrency_; }
  ObjectContext* parent() const { return parent_; }
  const ObjectModel& model() const;
  const QString& storePath() const;

  // Runs work on the context's queue, then processes pending changes. perform never
  // blocks; performAndWait blocks until the work has run (at once when already on it).
  void perform(std::function<void()> work);
  void performAndWait(const std::function<void()>& work);
  bool isOnContextQueue() const;

  // A new record of the entity with the model's defaults, after awakeFromInsert; null
  // (logged) for an unknown entity.
  RecordPtr insertNewObject(const QString& entityName);
  void deleteObject(const RecordPtr& record);
  // The record of an id in this context: registered, unsaved in an ancestor or stored;
  // null when there is none (error set only when the store failed).
  RecordPtr existingObject(ObjectId id, StoreError* error = nullptr);

  // Nullopt and the error on failure (unknown entity, store error).
  std::optional<std::vector<RecordPtr>> execute(const FetchRequest& request, StoreError* error);
  std::optional<int64_t> count(const FetchRequest& request, StoreError* error);
  // The object ids a fetch would give, in its order, without making records: a list of a
  // whole table is ordered by SQL alone, unsaved changes of the chain included (only the
  // sort values of the rows are then read and ordered here).
  std::optional<std::vector<ObjectId>> fetchObjectIds(const FetchRequest& request, StoreError* error);
  // Over the stored records only (see GroupedCountRequest); the predicate must compile.
  std::optional<std::vector<Value>> execute(const GroupedCountRequest& request, StoreError* error);
  // False (and the error) when a key is no stored attribute, the predicate does not compile or
  // the store fails; the visitor may have seen rows by then.
  bool execute(const StoredValuesRequest& request, const std::function<void(const std::vector<Value>&)>& visit,
               StoreError* error);
  // The pass of execute with each row in its stored form, for visitors that add up many rows.
  bool visitStoredRows(const StoredValuesRequest& request, const std::function<void(const StoredRowView&)>& visit,
                       StoreError* error);
  // The values of `keys` of the records of `ids` (of the one entity) as this context sees
  // them, unsaved changes of the chain included, read in one pass without making records:
  // `visit` gets each position in `ids` whose record exists with its values (which it may move
  // from), in no particular order. Records deleted in the chain, ids of other entities and
  // unknown ids are left out. False (and the error) when a key is no stored attribute or the
  // store fails; the visitor may have seen positions by then.
  bool readValues(const QString& entityName, const std::vector<ObjectId>& ids, const QStringList& keys,
                  const std::function<void(size_t position, std::vector<Value>& values)>& visit, StoreError* error);

  bool hasChanges() const;
  void processPendingChanges();
  // Main context: writes to the store in one transaction. Child: pushes into the parent.
  // On failure nothing is written and every change stays in the context. A child runs `pushed`
  // as soon as the parent holds its changes, before it lets go of its own copies of them.
  std::optional<StoreError> save(const std::function<void()>& pushed = {});

  // Observers run on the context's queue and hear of the changes made after they were added
  // (the main context's undo notes every change anyway). The ids are for removeObserver.
  int addChangeObserver(std::function<void(const ChangeNotification&)> observer);
  int addSaveObserver(std::function<void(const SaveNotification&)> observer);
  void removeObserver(int id);

  // The main context's undo manager; null for children.
  VXUndoManager* undoManager() const { return undoManager_.get(); }

  // While set, changes are reported with fromSync (and carried so into the parent), and
  // they register no undo action.
  void setApplyingSync(bool applying) { applyingSync_ = applying; }
  bool isApplyingSync() const { return applyingSync_; }

  // On a child: its parent reads the stored records of `ids` on its own queue, while the child
  // goes on, and holds them until it merges a save of the child. A child that will push updates
  // of thousands of stored records (a sync run) has them read while it is still at work, not
  // while it waits for the merge.
  void readAheadInParent(std::vector<ObjectId> ids);

  // Set on a child: the records its saves update in the parent pass through the policy.
  // Without one the child's values replace the parent's.
  void setMergePolicy(MergePolicy policy) { mergePolicy_ = std::move(policy); }

 private:
  friend class Record;
  enum class RowState { Inserted, Updated, Deleted };
  // A record's unsaved state, readable by children on other threads under overlayMutex_ (shared).
  struct PendingRow {
    RowState state = RowState::Updated;
    std::vector<Value> values;        // all attributes for Inserted; changed ones for Updated
    std::vector<bool> changed;        // per attribute
    std::vector<bool> notified;       // per attribute: changed with notification
    int64_t baseVersion = 0;
  };
  struct PendingReport {
    RecordPtr record;
    std::map<int, Value> previous;
  };
  struct ChangeSet;
  class ChainLock;
  class RowSource;

  ObjectContext(ObjectContext* parent);
  void checkQueue(const char* function) const;
  // The store connection this context reads through: the writer for the main context, whose
  // reads come between its own writes, the reader for the others.
  StoreConnection& storeConnection() const;
  // One stored value of a record: the attribute, the value it replaced, and whether the change
  // is reported.
  struct ValueChange {
    int index = -1;
    Value previous;
    bool notify = true;
  };
  // Called by Record after it stored values, once for all those of one call.
  void recordDidChange(Record& record, const std::vector<ValueChange>& changes);
  void loadValue(const Record& record, int index) const;
  // Reads the stored values of the record and of the others of its UnreadRows still waiting,
  // with the chain's unsaved changes laid over them.
  void readStoredValues(const Record& record) const;
  void scheduleProcessing();
  // Whether changes are noted for a report: a context with nobody to tell and nothing to undo
  // (a sync run's child applies thousands of records) keeps no report at all.
  bool reportsChanges() const;
  // The pending report's records with their changed keys and previous values.
  void makeReport(ChangeNotification& notification) const;
  void registerUndo(const ChangeNotification& notification);
  void reinsert(const RecordPtr& record);
  RecordPtr materialize(StoredRow&& row);
  // The context's record of a stored row, made and registered when it holds none yet.
  RecordPtr recordOfStoredRow(ObjectId id);
  // Appends the records of the rows, which read their values on first use.
  void appendUnreadRecords(const EntityDescription& entity, const std::vector<int64_t>& rows,
                           std::vector<RecordPtr>& records);
  RecordPtr registeredRecord(ObjectId id) const;
  // The stored records of the ids that this context does not hold yet and that no context
  // of its chain has unsaved, read a whole entity at a time; registered, and kept alive by
  // the answer. The others are left to existingObject.
  std::vector<RecordPtr> loadStoredRecords(const std::vector<ObjectId>& ids);
  std::optional<StoredRow> resolveRow(ObjectId id, StoreError* error) const;
  struct OverlayPass;
  // What the unsaved rows of the chain make of a fetch of the entity; the caller holds the
  // chain lock.
  OverlayPass overlayPass(const EntityDescription& entity, const std::optional<Predicate>& sqlPart) const;
  // Title keys read other entities' stored rows, right only while the chain holds no unsaved
  // rows of those or of the entity; the caller holds the chain lock.
  TitleKeys titleKeysFor(const EntityDescription& entity) const;
  std::optional<int64_t> countInMemory(const FetchRequest& request, StoreError* error);
  std::optional<PendingRow> mergedOverlayRow(ObjectId id) const;
  std::optional<StoredRow> fullRow(ObjectId id, const PendingRow& row, StoreError* error) const;
  void sortRecords(std::vector<RecordPtr>& records, const std::vector<SortDescriptor>& sort);
  // The referenced records' values by uid, unsaved changes included; empty for a plain key.
  QHash<QString, Value> referencedValues(const SortDescriptor& descriptor);
  bool chainHoldsRowsOf(const QString& entityName) const;
  std::optional<StoreError> saveToStore();
  std::optional<StoreError> saveToParent(const std::function<void()>& pushed);
  // Takes the child's changes over; their values are moved out of `changes`.
  std::optional<StoreError> merge(ChangeSet& changes, bool fromSync, const MergePolicy& policy);

  Concurrency concurrency_;
  ObjectContext* parent_ = nullptr;
  std::shared_ptr<SqliteStore> store_;
  std::unique_ptr<SerialQueue> queue_;  // private contexts
  std::unique_ptr<SerialQueue> releaseQueue_;  // main context, made at its first large release
  std::unique_ptr<VXUndoManager> undoManager_;

  // Per entity, where a fetch finds the unsaved rows it must look at one by one: every row
  // made, deleted or put back (`whole`) and, by attribute, the rows that changed it. The
  // lists may name a row more than once or a row no longer pending; they go with the overlay.
  struct OverlayIndex {
    std::vector<ObjectId> all;
    std::vector<ObjectId> whole;
    std::vector<std::vector<ObjectId>> byAttribute;
  };
  // Adds a pending row of the overlay to the index; with `attribute` set, as one that changed it.
  void indexOverlayRow(ObjectId id, bool whole, int attribute = -1);
  void clearOverlay();
  // Frees what a save or report of `items` records leaves behind. A main context hands a large
  // one (thousands of records, rows and values) to a thread of its own, so that the main thread
  // goes on at once; anything else is freed here, where handing it over costs more than it saves.
  void release(std::shared_ptr<void> garbage, size_t items);

  // Children hold it shared while they read; this context's own queue changes the overlay under it.
  mutable WriterFirstMutex overlayMutex_;
  std::unordered_map<ObjectId, PendingRow> overlay_;  // GUARDED_BY(overlayMutex_) for writes
  std::unordered_map<int, OverlayIndex> overlayIndex_;  // by entity index; GUARDED_BY(overlayMutex_) for writes

  // Context queue only.
  mutable std::unordered_map<ObjectId, std::weak_ptr<Record>> registered_;
  size_t sweepRegisteredAt_ = 1024;  // expired entries of registered_ are dropped past this size
  std::unordered_map<ObjectId, RecordPtr> changed_;  // keeps records with unsaved changes alive
  std::vector<RecordPtr> readAhead_;  // for a child's coming save (readAheadInParent), until a merge
  std::vector<RecordPtr> reportInserted_;
  std::unordered_multiset<ObjectId> reportInsertedIds_;  // of reportInserted_, for setters to look up
  std::unordered_map<ObjectId, PendingReport> reportUpdated_;
  std::vector<PendingReport> reportDeleted_;
  bool processingScheduled_ = false;
  bool applyingSync_ = false;
  bool reportFromSync_ = false;
  MergePolicy mergePolicy_;
  int nextObserverId_ = 1;
  std::map<int, std::function<void(const ChangeNotification&)>> changeObservers_;
  std::map<int, std::function<void(const SaveNotification&)>> saveObservers_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted work checks it
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_OBJECT_CONTEXT_H_
