// Why a library package did not open. The codes are part of what callers and the document
// controller see (code 1 is not shown to the user).

#ifndef QUILLDESK_LIBRARY_DOCUMENT_READ_ERROR_H_
#define QUILLDESK_LIBRARY_DOCUMENT_READ_ERROR_H_

#include <QString>

namespace qd {

enum class DocumentReadError {
  shouldNotOpen = 0,             // an old-format library, to be migrated instead
  invalidFormat = 1,             // no readable info file, no workspace id, not a "ledra2" workspace
  newerVersionRequired = 2,      // the info file's API version is 4 or higher
  internalDatabase = 3,          // the local store cannot be opened (not a store problem)
  internalDatabaseNoRepair = 4,  // the local store cannot be opened even after one rebuild
};

inline int errorCode(DocumentReadError error) { return static_cast<int>(error); }
QString documentReadErrorName(DocumentReadError error);
// What the error means to the user of a command, in a few words ("no library there ...").
QString documentReadErrorReason(DocumentReadError error);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_DOCUMENT_READ_ERROR_H_
