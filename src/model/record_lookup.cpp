#include "model/record_lookup.h"

#include "foundation/uid.h"
#include "model/record_filters.h"

namespace qd {
namespace {

BaseSchemaPtr fetchFirst(const QString& entityName, ObjectContext* moc, const QString& filter,
                         const std::optional<QString>& argument) {
  if (!moc || !argument) return nullptr;
  FetchRequest request(entityName);
  request.predicate = Predicate::format(filter, {Value(*argument)});
  request.fetchLimit = 1;
  StoreError error;  // a failed lookup is "not found"; callers go on without the record
  auto records = moc->execute(request, &error);
  if (!records || records->empty()) return nullptr;
  return std::dynamic_pointer_cast<BaseSchema>(records->front());
}

}  // namespace

BaseSchemaPtr qyGetRecordWithMoc(const QString& entityName, ObjectContext* moc, const std::optional<QString>& uid) {
  return fetchFirst(entityName, moc, kByUidFilter, uid);
}

BaseSchemaPtr qyGetRecordWithMocByTitle(const QString& entityName, ObjectContext* moc,
                                        const std::optional<QString>& title) {
  return fetchFirst(entityName, moc, kByTitleFilter, title);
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
