// The change records a converted old library starts with: one per category, sender (as a
// contact), document and tag, each of version 0, so that any later change of a key wins over
// its converted value. Values the old record lacks are written as null, flags as false.

#ifndef QUILLDESK_LIBRARY_MIGRATION_MIGRATION_CHANGE_RECORDS_H_
#define QUILLDESK_LIBRARY_MIGRATION_MIGRATION_CHANGE_RECORDS_H_

#include "library/migration/old_library_contents.h"
#include "platform/kit/value.h"

namespace qd {

ValueObject categoryChangeRecord(const OldRecord& category);
ValueObject contactChangeRecord(const OldRecord& sender);
ValueObject tagChangeRecord(const OldRecord& tag);

// The asset URLs of a document's copied files; null for a file that was not copied.
struct MigratedAssets {
  Value asset = Value::null();
  Value assetOriginal = Value::null();
};

ValueObject documentChangeRecord(const OldRecord& document, const OldLibraryContents& contents,
                                 const MigratedAssets& assets);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_MIGRATION_CHANGE_RECORDS_H_
