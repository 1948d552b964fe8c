// The contacts, categories and tags the filter bar and the inspector's pickers offer: the
// records of the library's main context that are neither deleted nor archived, by title in
// the user's locale without regard to case. Main thread.

#ifndef QUILLDESK_WINDOW_RECORD_LISTS_H_
#define QUILLDESK_WINDOW_RECORD_LISTS_H_

#include "model/base_schema.h"
#include "platform/store/object_context.h"

#include <vector>

namespace qd {

// entityName: "ContactSchema", "CategorySchema" or "TagSchema"; an empty list after a failed
// fetch (logged).
std::vector<BaseSchemaPtr> pickerRecords(ObjectContext& moc, const QString& entityName);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_RECORD_LISTS_H_
