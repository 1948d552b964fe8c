#include "model/record_lookup.h"

#include "foundation/uid.h"
#include "model/record_filters.h"
#include "platform/store/text_fold.h"

#include <QHash>

#include <mutex>
#include <unordered_map>

namespace qd {
namespace {

// The answers of one memo, by entity, then by predicate and limit.
using MemoAnswers = QHash<QString, QHash<QString, std::vector<RecordPtr>>>;

std::mutex& memoMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<const ObjectContext*, MemoAnswers>& memos() {  // GUARDED_BY(memoMutex())
  static std::unordered_map<const ObjectContext*, MemoAnswers> answers;
  return answers;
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

// The memo's answer under `key` (a text naming the lookup), else what `fetch` finds, noted
// there while a memo of the context lives.
template <class Fetch>
std::vector<RecordPtr> memoized(const QString& entityName, ObjectContext& moc, const QString& key, Fetch fetch) {
  {
    std::lock_guard lock(memoMutex());
    const auto memo = memos().find(&moc);
    if (memo == memos().end()) return fetch();
    const auto entity = memo->second.constFind(entityName);
    if (entity != memo->second.constEnd())
      if (const auto answer = entity->constFind(key); answer != entity->constEnd()) return *answer;
  }
  // Fetched outside the lock: the memo is the calling context's, which only its own queue uses.
  std::vector<RecordPtr> records = fetch();
  std::lock_guard lock(memoMutex());
  if (const auto memo = memos().find(&moc); memo != memos().end()) memo->second[entityName][key] = records;
  return records;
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

RecordLookupMemo::RecordLookupMemo(ObjectContext& context) : context_(context) {
  std::lock_guard lock(memoMutex());
  memos()[&context_];
}

RecordLookupMemo::~RecordLookupMemo() {
  std::lock_guard lock(memoMutex());
  memos().erase(&context_);
}

void RecordLookupMemo::forgetEntity(const QString& entityName) {
  std::lock_guard lock(memoMutex());
  for (auto& [context, answers] : memos()) answers.remove(entityName);
}

std::vector<RecordPtr> recordsMatching(const QString& entityName, ObjectContext& moc, const Predicate& predicate,
                                       int limit) {
  return memoized(entityName, moc, predicate.description() + QLatin1Char('#') + QString::number(limit),
                  [&] { return fetchMatching(entityName, moc, predicate, limit); });
}

std::vector<RecordPtr> existingRecordsWithUids(const QString& entityName, ObjectContext& moc, const QStringList& uids) {
  return memoized(entityName, moc, QStringLiteral("uids:") + uids.join(QLatin1Char(' ')), [&] {
    const Predicate predicate =
        Predicate::compare(QStringLiteral("uid"), ComparisonOperator::In, Value(ValueArray(uids.begin(), uids.end())))
            .andWith(existingFilter());
    return fetchMatching(entityName, moc, predicate, 0);
  });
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
  return firstRecord(memoized(entityName, *moc, QStringLiteral("uid:") + *uid,
                              [&] { return fetchMatching(entityName, *moc, byUidPredicate(*uid), 1); }));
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
