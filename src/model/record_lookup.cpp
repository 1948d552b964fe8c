#include "model/record_lookup.h"

#include "foundation/uid.h"
#include "model/record_filters.h"
#include "platform/store/text_fold.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace qd {
namespace {

// The answers of one memo, by entity, then by predicate and limit, and the answers it keeps
// for later memos.
struct MemoAnswers {
  QHash<QString, QHash<QString, std::vector<RecordPtr>>> records;
  std::shared_ptr<KeptLookups> kept;
};

std::mutex& memoMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<const ObjectContext*, MemoAnswers>& memos() {  // GUARDED_BY(memoMutex())
  static std::unordered_map<const ObjectContext*, MemoAnswers> answers;
  return answers;
}

// Counts, by entity, the times every memo forgot it: a kept answer serves only in the count
// it was noted in.
QHash<QString, uint64_t>& forgettings() {  // GUARDED_BY(memoMutex())
  static QHash<QString, uint64_t> counts;
  return counts;
}

}  // namespace

struct KeptLookups {
  struct Answer {
    std::vector<ObjectId> ids;
    uint64_t forgetting = 0;
  };
  QHash<QString, QHash<QString, Answer>> answers;  // GUARDED_BY(memoMutex())
};

std::shared_ptr<KeptLookups> newKeptLookups() { return std::make_shared<KeptLookups>(); }

namespace {

// Whether a record matches a filter made only when a kept answer is checked: lookups by uid
// make theirs only for a fetch.
template <class MakeFilter>
struct LazyFilter {
  explicit LazyFilter(const MakeFilter& maker) : make(maker) {}
  const MakeFilter& make;
  std::optional<Predicate> filter;
  bool operator()(const Record& record) {
    if (!filter) filter = make();
    return filter->evaluate(record);
  }
};

// The records of a kept answer in the asking context, when each is still live and matches.
template <class Matches>
std::optional<std::vector<RecordPtr>> keptRecords(ObjectContext& moc, const std::vector<ObjectId>& ids, Matches& matches) {
  std::vector<RecordPtr> records;
  for (ObjectId id : ids) {
    RecordPtr record = moc.existingObject(id);
    if (!record || record->isDeleted() || !matches(*record)) return std::nullopt;
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<RecordPtr> fetchMatching(const QString& entityName, ObjectContext& moc, const Predicate& predicate,
                                     int limit) {
  FetchRequest request(entityName);
  request.predicate = predicate;
  request.fetchLimit = limit;
  request.valuesOnFirstUse = false;  // lookups read what they find
  StoreError error;  // a failed lookup is "not found"; callers go on without the record
  return moc.execute(request, &error).value_or(std::vector<RecordPtr>{});
}

// The memo's answer under `key` (a text naming the lookup), else the answer its kept lookups
// hold for the key while `matches` holds for each of its records, else what `fetch` finds,
// noted there while a memo of the context lives.
template <class Fetch, class Matches>
std::vector<RecordPtr> memoized(const QString& entityName, ObjectContext& moc, const QString& key, Fetch fetch,
                                Matches matches) {
  std::shared_ptr<KeptLookups> kept;
  uint64_t forgetting = 0;
  std::optional<std::vector<ObjectId>> keptIds;
  {
    std::lock_guard lock(memoMutex());
    const auto memo = memos().find(&moc);
    if (memo == memos().end()) return fetch();
    const auto entity = memo->second.records.constFind(entityName);
    if (entity != memo->second.records.constEnd())
      if (const auto answer = entity->constFind(key); answer != entity->constEnd()) return *answer;
    kept = memo->second.kept;
    forgetting = forgettings().value(entityName);
    if (kept)
      if (const auto answers = kept->answers.constFind(entityName); answers != kept->answers.constEnd())
        if (const auto answer = answers->constFind(key); answer != answers->constEnd() && answer->forgetting == forgetting)
          keptIds = answer->ids;
  }
  // Read and fetched outside the lock: the memo is the calling context's, which only its own
  // queue uses.
  std::optional<std::vector<RecordPtr>> records;
  if (keptIds) records = keptRecords(moc, *keptIds, matches);
  const bool fetched = !records;
  if (fetched) records = fetch();
  std::lock_guard lock(memoMutex());
  if (const auto memo = memos().find(&moc); memo != memos().end()) memo->second.records[entityName][key] = *records;
  const bool saved = std::none_of(records->begin(), records->end(), [](const RecordPtr& r) { return r->isInserted(); });
  if (kept && fetched && !records->empty() && saved && forgettings().value(entityName) == forgetting) {
    KeptLookups::Answer& answer = kept->answers[entityName][key];
    answer.forgetting = forgetting;
    answer.ids.clear();
    for (const RecordPtr& record : *records) answer.ids.push_back(record->objectId());
  }
  return *records;
}

// Lookups run for every reference a view shows, so the filters are put together from the
// existing filter parsed once rather than parsed anew for each uid.
const Predicate& existingFilter() {
  static const Predicate kExisting = Predicate::format(kExistingFilter);
  return kExisting;
}

BaseSchemaPtr firstRecord(const std::vector<RecordPtr>& records) {
  return records.empty() ? nullptr : std::dynamic_pointer_cast<BaseSchema>(records.front());
}

BaseSchemaPtr fetchFirst(const QString& entityName, ObjectContext* moc, const Predicate& predicate) {
  if (!moc) return nullptr;
  return firstRecord(recordsMatching(entityName, *moc, predicate, 1));
}

}  // namespace

RecordLookupMemo::RecordLookupMemo(ObjectContext& context, std::shared_ptr<KeptLookups> kept) : context_(context) {
  std::lock_guard lock(memoMutex());
  memos()[&context_].kept = std::move(kept);
}

RecordLookupMemo::~RecordLookupMemo() {
  std::lock_guard lock(memoMutex());
  memos().erase(&context_);
}

void RecordLookupMemo::forgetEntity(const QString& entityName) {
  std::lock_guard lock(memoMutex());
  for (auto& [context, answers] : memos()) answers.records.remove(entityName);
  ++forgettings()[entityName];
}

std::vector<RecordPtr> recordsMatching(const QString& entityName, ObjectContext& moc, const Predicate& predicate,
                                       int limit) {
  return memoized(entityName, moc, predicate.description() + QLatin1Char('#') + QString::number(limit),
                  [&] { return fetchMatching(entityName, moc, predicate, limit); },
                  [&](const Record& record) { return predicate.evaluate(record); });
}

std::vector<RecordPtr> existingRecordsWithUids(const QString& entityName, ObjectContext& moc, const QStringList& uids) {
  const auto filter = [&] {
    return Predicate::compare(QStringLiteral("uid"), ComparisonOperator::In, Value(ValueArray(uids.begin(), uids.end())))
        .andWith(existingFilter());
  };
  return memoized(entityName, moc, QStringLiteral("uids:") + uids.join(QLatin1Char(' ')),
                  [&] { return fetchMatching(entityName, moc, filter(), 0); }, LazyFilter(filter));
}

Predicate byUidPredicate(const QString& uid) {
  return existingFilter().andWith(Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid));
}

Predicate byTitlePredicate(const QString& title) {
  return existingFilter().andWith(Predicate::compare(QStringLiteral("title"), ComparisonOperator::Equal, title,
                                              kFoldCase | kFoldDiacritics));
}

BaseSchemaPtr qyGetAnyRecordWithMoc(const QString& entityName, ObjectContext& moc, const QString& uid) {
  return fetchFirst(entityName, &moc, Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid));
}

// The lookup by uid runs for every reference of every record an export or a view reads: its
// memo key is the uid itself (no predicate text has that form), and the filter is made only
// for a fetch.
BaseSchemaPtr qyGetRecordWithMoc(const QString& entityName, ObjectContext* moc, const std::optional<QString>& uid) {
  if (!uid || !moc) return nullptr;
  const auto filter = [&] { return byUidPredicate(*uid); };
  return firstRecord(memoized(entityName, *moc, QStringLiteral("uid:") + *uid,
                              [&] { return fetchMatching(entityName, *moc, filter(), 1); },
                              LazyFilter(filter)));
}

BaseSchemaPtr qyGetRecordWithMocByTitle(const QString& entityName, ObjectContext* moc,
                                        const std::optional<QString>& title) {
  return title ? fetchFirst(entityName, moc, byTitlePredicate(*title)) : nullptr;
}

BaseSchemaPtr qyCreateRecordWithMoc(const QString& entityName, ObjectContext& moc,
                                    const std::optional<QString>& uid, const std::optional<QString>& title) {
  auto record = std::dynamic_pointer_cast<BaseSchema>(moc.insertNewObject(entityName));
  if (!record) return nullptr;
  RecordLookupMemo::forgetEntity(entityName);
  record->setValue(QStringLiteral("uid"), uid.value_or(qyUUID()));
  if (title) record->setValue(QStringLiteral("title"), *title);
  return record;
}

}  // namespace qd
