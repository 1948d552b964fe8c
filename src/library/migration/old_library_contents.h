// What the conversion of an old library takes from its store, read in one pass before anything
// is written: the records it converts and, per document, the related records it draws on.
// A store that cannot be read in full gives nothing, so no library is converted half.

#ifndef QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_CONTENTS_H_
#define QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_CONTENTS_H_

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "library/migration/old_library_store.h"

namespace qd {

struct OldLibraryContents {
  // In the store's order.
  std::vector<OldRecord> categories;
  std::vector<OldRecord> senders;
  std::vector<OldRecord> documents;
  std::vector<OldRecord> tags;

  QHash<int64_t, OldRecord> storageOfFile;                     // file key -> its storage record
  QHash<int64_t, std::vector<OldRecord>> taxValuesOfDocument;  // document key -> its tax values
  QHash<int64_t, QStringList> ibansOfDocument;                 // document key -> its banks' IBANs
  QHash<int64_t, QStringList> tagUidsOfDocument;               // document key -> its tags' uids
  QHash<int64_t, QString> categoryUids;                        // category key -> uid
  QHash<int64_t, QString> senderUids;                          // sender key -> uid

  // The storage record behind a document's to-one file relationship ("documentFile" or
  // "originalFile"); null when there is none.
  const OldRecord* storage(const OldRecord& document, const QString& fileRelationship) const;
};

// Nothing, with error set, when any part cannot be read.
std::optional<OldLibraryContents> readOldLibraryContents(const OldLibraryStore& store, QString* error);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_OLD_LIBRARY_CONTENTS_H_
