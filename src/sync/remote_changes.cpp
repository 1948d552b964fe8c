#include "sync/remote_changes.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/store/fetch_request.h"
#include "platform/store/predicate.h"
#include "sync/change_record.h"
#include "sync/conflict_versions.h"
#include "sync/coordinated_file.h"
#include "sync/sync_history.h"
#include "sync/transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

#include <map>
#include <unordered_map>
#include <utility>

namespace qd {
namespace {

constexpr int kWarn = 2;
constexpr int kInfo = 4;
constexpr int kTrace = 16;
// Records read ahead of applying them, so the stored ones among them are fetched at once.
constexpr size_t kPrefetchWindow = 5000;

using EntityAndUid = std::pair<QString, QString>;

struct EntityAndUidHash {
  size_t operator()(const EntityAndUid& key) const { return qHashMulti(0, key.first, key.second); }
};

// State of one apply run.
struct ApplyRun {
  SyncDataObserverCRDT& observer;
  ObjectContext& moc;
  AssetKeyObserver* duplicateCache;
  bool freshBuild;
  // A fresh build into an empty store finds every record in the cache; a store that already
  // holds records (made on this device before its first run ended) must be asked.
  bool askStore;
  // By entity and uid, inserted ones included: a uid names one record of each entity, and
  // another entity's record of the same uid is another record.
  std::unordered_map<EntityAndUid, BaseSchemaPtr, EntityAndUidHash> records;
  QSet<EntityAndUid> notStored;  // (entity, uid) the context was asked for and does not hold
  std::map<QString, TaxDetail> legacyTaxValues;
  int64_t raisedDates = 0;
  // Stored records the prefetch found, for the main context to read ahead of the save that
  // updates them (ObjectContext::readAheadInParent).
  std::vector<ObjectId> readAhead;
};

const Value& member(const ValueObject& change, const QString& key) {
  static const Value kMissing;
  const auto found = change.find(key);
  return found == change.end() ? kMissing : found->second;
}

// The record of the uid, tombstones (deleted_) included: a change that clears the mark
// must reach the record the store holds, not a second one with the same uid.
BaseSchemaPtr findRecord(ApplyRun& run, const QString& entityName, const QString& uid) {
  if (auto cached = run.records.find({entityName, uid}); cached != run.records.end()) return cached->second;
  if (!run.askStore || run.notStored.contains({entityName, uid})) return nullptr;
  FetchRequest request(entityName);
  request.predicate = Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid);
  request.fetchLimit = 1;
  StoreError error;
  const auto found = run.moc.execute(request, &error);
  if (!found || found->empty()) return nullptr;
  auto record = std::dynamic_pointer_cast<BaseSchema>(found->front());
  if (record) run.records[{entityName, uid}] = record;
  return record;
}

// A record made by sync holds only what the changes carry: this device's creation defaults
// (an empty title, its own time as the creation date) would stand where the writer left a
// value unset, and no change ever replaces them. Scalars read as their default when unset.
void clearCreationDefaults(BaseSchema& record) {
  for (const AttributeDescription& attribute : record.entity().attributes())
    if (!attribute.scalar && !record.primitiveValue(attribute.name).isNone())
      record.setSilentPrimitiveValue(attribute.name, Value());
}

bool holdsRecords(ObjectContext& moc) {
  StoreError error;
  for (const auto& entity : moc.model().entities())
    if (moc.count(FetchRequest(entity->name()), &error).value_or(1) > 0) return true;
  return false;
}

void applyRecord(ApplyRun& run, const ValueObject& change, const QString& clientId, int64_t time,
                 QSet<QString>& affectedKeys) {
  const LumoLogger& log = LumoLogger::log();
  const Value& id = member(change, QStringLiteral("_id"));
  const Value& type = member(change, QStringLiteral("_type"));
  if (change.empty() || !id.isString() || !type.isString()) {
    log.log(QStringLiteral("#sync #read Invalid change: ") + stableJSONString(Value(change)), kWarn);
    return;
  }
  const QString kind = type.toString();
  const QString uid = id.toString();
  const QString entityName = run.observer.mapKind().toInternal(kind);
  const int64_t version = changeVersion(change);
  if (!isVersionInBounds(version)) {
    log.log(QStringLiteral("#sync #read 💥 version out of bounds, change skipped: ") + stableJSONString(Value(change)), kWarn);
    return;
  }
  if (kind == QStringLiteral("taxvalue")) {
    const Value& percent = member(change, QStringLiteral("percent"));
    const Value& amount = member(change, QStringLiteral("amount"));
    if (percent.isNumber() && amount.isNumber())
      run.legacyTaxValues.insert_or_assign(
          uid, TaxDetail(percent.asDouble().value_or(0), Decimal::fromDouble(amount.asDouble().value_or(0))));
    return;
  }
  if (kind == QStringLiteral("bank")) return;
  if (!run.moc.model().entity(entityName)) {
    log.log(QStringLiteral("#sync #read 💥 invalid or unsupported type=") + entityName, kWarn);
    return;
  }
  BaseSchemaPtr record = findRecord(run, entityName, uid);
  // "_deleted" is the tombstone flag, decided key by key like any other. A tombstone of a
  // record this device does not hold yet is kept as a tombstone record: the record's older
  // changes may still come from another device's folder, and must lose against it.
  if (!record) {
    record = std::dynamic_pointer_cast<BaseSchema>(run.moc.insertNewObject(entityName));
    if (!record) return;
    clearCreationDefaults(*record);
    record->setSilentPrimitiveValue(QStringLiteral("uid"), Value(uid));
    run.records[{entityName, uid}] = record;
  }
  SyncHistory history = SyncHistory::of(*record);
  if (!run.freshBuild)
    log.log(QStringLiteral("#sync #read 🔍 Applying change ") + entityName + QLatin1Char(' ') + uid +
                QStringLiteral(" at time ") + QString::number(version) + QStringLiteral(" for history ") +
                stableJSONString(Value(history.entries())),
            kInfo);
  RemoteChange remote{*record,
                      entityName,
                      uid,
                      version,
                      clientId,
                      history,
                      affectedKeys,
                      run.observer.localClientId(),
                      run.freshBuild,
                      &run.observer.mapFieldRead(),
                      run.duplicateCache,
                      &run.legacyTaxValues};
  applyRemoteKeys(remote, change);
  if (!affectedKeys.isEmpty() && !change.count(QStringLiteral("updated"))) {
    const std::optional<QDateTime> updated = record->date(QStringLiteral("dateUpdated"));
    if ((updated ? updated->toSecsSinceEpoch() : 0) < time) {
      record->setSilentPrimitiveValue(QStringLiteral("dateUpdated"),
                                      Value(QDateTime::fromSecsSinceEpoch(time, QTimeZone::utc())));
      ++run.raisedDates;
    }
  }
  history.storeInto(*record);
  setSyncTime(*record, std::max(syncTime(*record), version));
}

// The records a file names that the run has not met yet, asked for with one fetch per kind
// rather than one per record: every fetch in a context passes its unsaved rows, which grow
// with each record applied.
void prefetchRecords(ApplyRun& run, const std::vector<const ValueObject*>& changes) {
  if (!run.askStore) return;
  std::map<QString, ValueArray> uidsByEntity;
  for (const ValueObject* change : changes) {
    const Value& id = member(*change, QStringLiteral("_id"));
    const Value& type = member(*change, QStringLiteral("_type"));
    if (!id.isString() || !type.isString()) continue;
    const QString uid = id.toString();
    const QString entityName = run.observer.mapKind().toInternal(type.toString());
    const bool met = run.records.count({entityName, uid}) || run.notStored.contains({entityName, uid});
    if (met || !run.moc.model().entity(entityName)) continue;
    uidsByEntity[entityName].push_back(Value(uid));
  }
  // A statement takes a bounded number of values.
  constexpr size_t kUidsPerFetch = 500;
  for (const auto& [entityName, uids] : uidsByEntity) {
    for (size_t first = 0; first < uids.size(); first += kUidsPerFetch) {
      const ValueArray part(uids.begin() + first, uids.begin() + std::min(uids.size(), first + kUidsPerFetch));
      FetchRequest request(entityName);
      request.predicate = Predicate::compare(QStringLiteral("uid"), ComparisonOperator::In, Value(part));
      request.valuesOnFirstUse = false;  // the changes read every record found
      StoreError error;
      const auto found = run.moc.execute(request, &error);
      // A failed fetch leaves the records to be asked for one by one.
      if (!found) continue;
      for (const RecordPtr& stored : *found)
        if (auto record = std::dynamic_pointer_cast<BaseSchema>(stored)) {
          run.records.emplace(std::make_pair(entityName, record->uid()), record);
          run.readAhead.push_back(record->objectId());
        }
      for (const Value& uid : part)
        if (!run.records.count({entityName, uid.toString()})) run.notStored.insert({entityName, uid.toString()});
    }
  }
}

// The run's save updates the prefetched records in the main context, which reads its own
// records of them meanwhile. Asked for after the run handed on its changes before them: the
// main context drops what it read ahead when it takes a save.
void readAheadInParent(ApplyRun& run) {
  run.moc.readAheadInParent(std::move(run.readAhead));
  run.readAhead.clear();
}

// A file's changes in the order they are applied: records of other kinds first, so the tags,
// contacts and categories a document names exist when the document arrives. None unless
// every line is a record.
std::vector<const ValueObject*> orderedChanges(const DecodedTransaction& file) {
  std::vector<const ValueObject*> ordered;
  if (!std::all_of(file.changes.begin(), file.changes.end(), [](const Value& line) { return line.isObject(); }))
    return ordered;
  for (int pass = 0; pass < 2; ++pass)
    for (const Value& change : file.changes)
      if ((change[QStringLiteral("_type")].toString() == QStringLiteral("doc")) == (pass == 1))
        ordered.push_back(&change.toObject());
  return ordered;
}

void applyFile(ApplyRun& run, const QString& clientId, int64_t index, const QUrl& url,
               const DecodedTransaction& file, const std::vector<const ValueObject*>& ordered) {
  QSet<QString> affectedKeys;
  if (!ordered.empty()) {
    if (!run.freshBuild)
      LumoLogger::log().log(QStringLiteral("#sync #read Applying ") + QString::number(ordered.size()) +
                                QStringLiteral(" changes from ") + url.toString(),
                            kInfo);
    for (const ValueObject* change : ordered)
      applyRecord(run, *change, clientId, file.header.t, affectedKeys);
  }
  LumoLogger::log().log(QStringLiteral("#sync #read 🐜 Processed successfully cid=") + clientId +
                            QStringLiteral(" index=") + QString::number(index) + QStringLiteral(" with ") +
                            QString::number(file.changes.size()) +
                            QStringLiteral(" changes. Affected keys: ") +
                            QString::number(affectedKeys.size()),
                        kInfo);
}

void applyFile(ApplyRun& run, const QString& clientId, int64_t index, const QUrl& url,
               const DecodedTransaction& file) {
  const std::vector<const ValueObject*> ordered = orderedChanges(file);
  prefetchRecords(run, ordered);
  readAheadInParent(run);
  applyFile(run, clientId, index, url, file, ordered);
}

std::optional<DecodedTransaction> readTransaction(const QUrl& url) {
  const std::optional<QByteArray> bytes = qyReadData(url);
  if (!bytes) return std::nullopt;
  TransactionDecodeError error;
  std::optional<DecodedTransaction> file = decodeTransaction(*bytes, &error);
  if (!file)
    LumoLogger::log().log(QStringLiteral("Error reading file: ") + url.toString() + QLatin1Char(' ') +
                              error.description(),
                          kWarn);
  return file;
}

// One file of another device, read whole.
struct RemoteFile {
  QString clientId;
  int64_t index;
  QUrl url;
  DecodedTransaction transaction;
};

// The other devices' folders, each read from its first file not applied (the status) up to
// a missing or damaged file, one after the other. Every folder reached is in the outcome's
// indexes, at the file it starts from.
class RemoteFolders {
 public:
  RemoteFolders(SyncDataObserverCRDT& observer, RemoteApplyOutcome& outcome)
      : observer_(observer),
        outcome_(outcome),
        status_(observer.changeLog().status()),
        entries_(QDir(observer.transactionsFolderUrl().toLocalFile())
                     .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {}

  // Nothing once every folder is read, or the library closes: a closing library waits for
  // this run, and what is applied so far is saved and counted.
  std::optional<RemoteFile> next() {
    while (!observer_.isClosing()) {
      if (!folder_ && !enterNextFolder()) return std::nullopt;
      if (!folder_) continue;
      const QUrl url = numberedFolderURL(*folder_, index_, true, observer_.extForStorage());
      std::optional<DecodedTransaction> file = readTransaction(url);
      if (!file) {
        // A damaged file stops its client until it arrives whole; its later files wait behind it.
        if (QFileInfo::exists(url.toLocalFile()))
          outcome_.waitsFor << clientId_ + QLatin1Char('/') + QString::number(index_);
        folder_.reset();
        continue;
      }
      return RemoteFile{clientId_, index_++, url, std::move(*file)};
    }
    return std::nullopt;
  }

 private:
  // False when there is none; folder_ stays unset for an entry that is no folder.
  bool enterNextFolder() {
    while (next_ < entries_.size()) {
      const QFileInfo& entry = entries_[next_++];
      clientId_ = entry.fileName();
      if (clientId_ == observer_.localClientId()) continue;
      const auto known = status_.remoteClientIndex.find(clientId_);
      index_ = known == status_.remoteClientIndex.end() ? 0 : known->second;
      outcome_.remoteClientIndex[clientId_] = index_;
      if (entry.isDir()) folder_ = QUrl::fromLocalFile(entry.absoluteFilePath() + QLatin1Char('/'));
      return true;
    }
    return false;
  }

  SyncDataObserverCRDT& observer_;
  RemoteApplyOutcome& outcome_;
  const SyncStatus status_;
  const QFileInfoList entries_;
  qsizetype next_ = 0;
  std::optional<QUrl> folder_;
  QString clientId_;
  int64_t index_ = 0;
};

// Files up to the one that brings the window to `records` records.
std::vector<RemoteFile> readWindow(RemoteFolders& folders, size_t records) {
  std::vector<RemoteFile> window;
  size_t read = 0;
  while (read < records) {
    std::optional<RemoteFile> file = folders.next();
    if (!file) break;
    read += file->transaction.changes.size();
    window.push_back(std::move(*file));
  }
  return window;
}

}  // namespace

int64_t applyOwnFiles(SyncDataObserverCRDT& observer, ObjectContext& moc, int64_t first, int64_t last,
                      AssetKeyObserver* duplicateCache) {
  ApplyRun run{observer, moc, duplicateCache, false, true, {}, {}, {}, 0, {}};
  int64_t index = first;
  for (; index < last; ++index) {
    const QUrl url =
        numberedFolderURL(observer.localChangesFolderUrl(), index, true, observer.extForStorage());
    const std::optional<DecodedTransaction> file = readTransaction(url);
    if (!file) break;
    applyFile(run, observer.localClientId(), index, url, *file);
  }
  return index - first;
}

void applyOwnKeptFiles(SyncDataObserverCRDT& observer, ObjectContext& moc, const std::vector<QByteArray>& files,
                       AssetKeyObserver* duplicateCache) {
  ApplyRun run{observer, moc, duplicateCache, false, true, {}, {}, {}, 0, {}};
  for (const QByteArray& bytes : files)
    if (const std::optional<DecodedTransaction> file = decodeTransaction(bytes))
      applyFile(run, observer.localClientId(), -1, observer.localChangesFolderUrl(), *file);
}

std::optional<RemoteApplyOutcome> applyRemoteChanges(SyncDataObserverCRDT& observer, ObjectContext& moc,
                                                     AssetKeyObserver* duplicateCache, const ApplyWindows* windows) {
  const LumoLogger& log = LumoLogger::log();
  if (observer.syncActive.exchange(true)) {
    log.log(QStringLiteral("#sync #read is already active"), kWarn);
    return std::nullopt;
  }
  log.log(QStringLiteral("#sync #read 🐝 Applying remote changes"), kTrace);
  ++observer.syncRound;
  // Conflict copies merged now are read below, in this same run.
  resolveConflictsAt(observer.libraryUrl(),
                     conflictQuarantineUrl(observer.workspaceId(), observer.libraryUrl()));
  const bool freshBuild = observer.freshBuild();
  ApplyRun run{observer, moc, duplicateCache, freshBuild, !freshBuild || holdsRecords(moc), {}, {}, {}, 0, {}};
  RemoteApplyOutcome outcome;
  RemoteFolders folders(observer, outcome);
  // Without windows, files are still read a window of records ahead and the records they
  // name fetched together, while the context holds few unsaved rows (a fetch passes them all).
  const WindowSizes sizes = windows ? windows->sizes : WindowSizes{kPrefetchWindow, kPrefetchWindow};
  size_t records = sizes.first;
  bool unsaved = false;  // files applied since the context's changes were last handed on
  for (std::vector<RemoteFile> window = readWindow(folders, records); !window.empty();
       window = readWindow(folders, records = std::min(2 * records, sizes.largest))) {
    // The window's records are fetched while the store may still be saving an earlier window
    // (a child reads the last commit meanwhile), and the changes before them are handed on
    // once that save has ended: their save runs while this window is applied.
    std::vector<std::vector<const ValueObject*>> ordered;
    std::vector<const ValueObject*> named;
    for (const RemoteFile& file : window) {
      ordered.push_back(orderedChanges(file.transaction));
      named.insert(named.end(), ordered.back().begin(), ordered.back().end());
    }
    prefetchRecords(run, named);
    if (windows && !windows->settle()) break;
    if (windows && unsaved) windows->save(outcome.remoteClientIndex);
    readAheadInParent(run);
    for (size_t i = 0; i < window.size(); ++i) {
      const RemoteFile& file = window[i];
      applyFile(run, file.clientId, file.index, file.url, file.transaction, ordered[i]);
      outcome.remoteClientIndex[file.clientId] = file.index + 1;
      ++outcome.filesApplied;
    }
    unsaved = true;
  }
  outcome.raisedDates = run.raisedDates;
  if (run.raisedDates > 0)
    log.log(QStringLiteral("#sync #read ✅ Applied ") + QString::number(run.raisedDates) +
                QStringLiteral(" changes from remote sources. firstRun=") +
                (run.freshBuild ? QStringLiteral("true") : QStringLiteral("false")),
            kInfo);
  observer.setFreshBuild(false);
  observer.syncActive = false;
  return outcome;
}

}  // namespace qd
