// Merging the conflict copies that folder-sync clients leave inside a library package
// (names in conflict_copy_names.h) back into the package, by union: every file of the
// package is written once by the client it belongs to, so a copy adds a file or repeats one.
//
// For each copy, beside its canonical file:
//   - no canonical file: the copy becomes it (an empty copy does not);
//   - the same bytes: the copy is removed;
//   - other bytes: the canonical file stays, except an asset whose copy holds the bytes an
//     asset URL in the change log names while the canonical file does not; a transaction
//     copy that decodes takes its place
//     when the canonical file fails to decode, and otherwise becomes file 0 of a client
//     folder named from the copy's checksum, so its records reach every device alike.
// Nothing is deleted before it is merged: a copy or canonical file that loses is moved to
// the quarantine folder outside the package, under its path inside the package.
//
// Runs on the sync queue inside a sync run, before the transaction folders are listed, so
// files it makes canonical are applied in the same run. Keeps no state.

#ifndef QUILLDESK_SYNC_CONFLICT_VERSIONS_H_
#define QUILLDESK_SYNC_CONFLICT_VERSIONS_H_

#include <QString>
#include <QUrl>

namespace qd {

// This device's folder for a library's losing copies: <private folder>/conflicts/<local
// storage name>/ (local_storage.h), beside the local storage folder and not in it, so that
// rebuilding the local store keeps them. Not created here.
QUrl conflictQuarantineUrl(const QString& workspaceId, const QUrl& libraryUrl);

// True when the package held at least one conflict copy (each merged as far as it could
// be; a copy that could not be read or moved stays for the next run). Never throws; what
// failed is logged.
bool resolveConflictsAt(const QUrl& localURL, const QUrl& quarantineUrl);

}  // namespace qd

#endif  // QUILLDESK_SYNC_CONFLICT_VERSIONS_H_
