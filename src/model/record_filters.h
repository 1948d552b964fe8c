// The filter texts every part of the application uses to tell existing, live and trashed
// records apart, and the lookups by uid, title, device and period. They are parsed by the
// store's predicate reader exactly as written.

#ifndef QUILLDESK_MODEL_RECORD_FILTERS_H_
#define QUILLDESK_MODEL_RECORD_FILTERS_H_

#include <QString>

namespace qd {

// Every record that is not deleted, archived ones included.
inline const QString kExistingFilter = QStringLiteral("(deleted_ <> TRUE)");
// Neither deleted nor in the trash.
inline const QString kLiveFilter = QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE)");
// The documents in the trash.
inline const QString kTrashFilter = QStringLiteral("(deleted_ <> TRUE)AND archived == TRUE");
inline const QString kByUidFilter = QStringLiteral("(deleted_ <> TRUE) AND uid = %@");
inline const QString kByTitleFilter = QStringLiteral("(deleted_ <> TRUE) AND title ==[cd] %@");
inline const QString kDeviceFoldersFilter = QStringLiteral("(deleted_ <> TRUE) AND did == %@");
// A date attribute (%K) in [start, end).
inline const QString kPeriodFilter = QStringLiteral("%K >= %@ AND %K < %@");

}  // namespace qd

#endif  // QUILLDESK_MODEL_RECORD_FILTERS_H_
