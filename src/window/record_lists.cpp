/*
 * Fetches the live records of one entity, sorted by title, and hands on those that are BaseSchema
 * objects.
 */
#include "window/record_lists.h"

#include "platform/store/context_operations.h"
#include "window/sidebar/sidebar_predicates.h"

namespace qd {

std::vector<BaseSchemaPtr> pickerRecords(ObjectContext& moc, const QString& entityName) {
  std::vector<BaseSchemaPtr> records;
  // A failed fetch counts as an empty list here, and a record that is no BaseSchema is left out
  // without notice.
  for (const RecordPtr& record : qyFetch(moc, entityName, [](FetchRequest& request) {
                                   request.predicate = livePredicate();
                                   request.sortDescriptors = byTitle();
                                   request.valuesOnFirstUse = false;  // the picker shows them all
                                 }).value_or(std::vector<RecordPtr>{}))
    if (auto named = std::dynamic_pointer_cast<BaseSchema>(record)) records.push_back(std::move(named));
  return records;
}

}  // namespace qd
