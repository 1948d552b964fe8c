// Writing a new library package: the folder, its info file and the first transaction file with
// the initial records, under a client id used for that file only. The records reach the local
// store when the library is opened, through its first sync round, like any other client's.
//
// An item already at the chosen place is moved to the trash first. When it cannot be, nothing is
// written and the old item is left exactly as it was: a library is never lost to a new one.
// Main thread (files written synchronously).

#ifndef QUILLDESK_LIBRARY_NEW_LIBRARY_CREATE_LIBRARY_H_
#define QUILLDESK_LIBRARY_NEW_LIBRARY_CREATE_LIBRARY_H_

#include <QString>
#include <QUrl>
#include <optional>

#include "foundation/tax_rate.h"

namespace qd {

// The package's file-name extension.
inline const QString kLibraryPackageSuffix = QStringLiteral("quilldesk");

// Nothing on success; otherwise the message to show the user, and nothing (new) on disk.
std::optional<QString> createLibraryPackage(const QUrl& url, const QString& currency,
                                            const TaxRateMap& taxRates);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_NEW_LIBRARY_CREATE_LIBRARY_H_
