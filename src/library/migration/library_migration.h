// Converting a library of the older format (one SQLite store, a settings property list and a
// folder of files) into a new library package: its info file, the old settings file copied
// unchanged, one transaction file of a new client holding every converted record, and the
// old files as that client's assets. The new package's local store is built by its first
// sync round when it is opened, like that of any library.
//
// The old package is only read. The conversion reads the whole old store before it writes
// anything, and removes what it wrote when a later step fails, so it leaves either a complete
// package or nothing. Runs synchronously on the calling thread (not the main one in the
// program: it copies every file).

#ifndef QUILLDESK_LIBRARY_MIGRATION_LIBRARY_MIGRATION_H_
#define QUILLDESK_LIBRARY_MIGRATION_LIBRARY_MIGRATION_H_

#include <QString>
#include <QUrl>
#include <optional>

namespace qd {

// Nothing on success; otherwise why the conversion did not happen, and nothing of it is left
// at toUrl. Refuses a destination that migrationDestinationProblem refuses and one where
// something other than an empty folder is already.
std::optional<QString> migrateLibraryToNG(const QUrl& fromUrl, const QUrl& toUrl);

// Why toUrl cannot take the conversion of the package at fromUrl: it is that package, lies
// inside it or holds it. Nothing when it can. Symbolic links are resolved first.
std::optional<QString> migrationDestinationProblem(const QUrl& fromUrl, const QUrl& toUrl);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_LIBRARY_MIGRATION_H_
