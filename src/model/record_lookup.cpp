#include "model/record_lookup.h"

#include "foundation/uid.h"
#include "model/record_filters.h"
#include "platform/store/text_fold.h"

namespace qd {
namespace {

BaseSchemaPtr fetchFirst(const QString& entityName, ObjectContext* moc, const Predicate& predicate) {
  if (!moc) return nullptr;
  FetchRequest request(entityName);
  request.predicate = predicate;
  request.fetchLimit = 1;
  StoreError error;  // a failed lookup is "not found"; callers go on without the record
  auto records = moc->execute(request, &error);
  if (!records || records->empty()) return nullptr;
  return std::dynamic_pointer_cast<BaseSchema>(records->front());
}

}  // namespace

// Lookups run for every reference a view shows, so the filters are put together from the
// existing filter parsed once rather than parsed anew for each uid.
Predicate byUidPredicate(const QString& uid) {
  static const Predicate kExisting = Predicate::format(kExistingFilter);
  return kExisting.andWith(Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid));
}

Predicate byTitlePredicate(const QString& title) {
  static const Predicate kExisting = Predicate::format(kExistingFilter);
  return kExisting.andWith(Predicate::compare(QStringLiteral("title"), ComparisonOperator::Equal, title,
                                              kFoldCase | kFoldDiacritics));
}

BaseSchemaPtr qyGetAnyRecordWithMoc(const QString& entityName, ObjectContext& moc, const QString& uid) {
  return fetchFirst(entityName, &moc, Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid));
}

BaseSchemaPtr qyGetRecordWithMoc(const QString& entityName, ObjectContext* moc, const std::optional<QString>& uid) {
  return uid ? fetchFirst(entityName, moc, byUidPredicate(*uid)) : nullptr;
}

BaseSchemaPtr qyGetRecordWithMocByTitle(const QString& entityName, ObjectContext* moc,
                                        const std::optional<QString>& title) {
  return title ? fetchFirst(entityName, moc, byTitlePredicate(*title)) : nullptr;
}

BaseSchemaPtr qyCreateRecordWithMoc(const QString& entityName, ObjectContext& moc,
                                    const std::optional<QString>& uid, const std::optional<QString>& title) {
  auto record = std::dynamic_pointer_cast<BaseSchema>(moc.insertNewObject(entityName));
  if (!record) return nullptr;
  record->setValue(QStringLiteral("uid"), uid.value_or(qyUUID()));
  if (title) record->setValue(QStringLiteral("title"), *title);
  return record;
}

}  // namespace qd
