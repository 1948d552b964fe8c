// Names that folder-sync clients give the conflict copies they leave beside a file when two
// machines changed it while they could not see each other. The copy keeps the original's
// folder; its name is the original's with a marker of the client, so the original's name
// (the canonical name) can be recovered from it.
//
// Thread-safe: pure functions over a constant table.

#ifndef QUILLDESK_SYNC_CONFLICT_COPY_NAMES_H_
#define QUILLDESK_SYNC_CONFLICT_COPY_NAMES_H_

#include <QString>

#include <optional>

namespace qd {

struct ConflictCopyName {
  QString client;         // the sync client whose marker the name carries, e.g. "Syncthing"
  QString canonicalName;  // the file name the copy stands beside
};

// The conflict copy a file name is, or nothing for an ordinary name. Recognised:
//   Dropbox             "X (… conflicted copy YYYY-MM-DD).ext"
//   Nextcloud/ownCloud  "X (conflicted copy YYYY-MM-DD HHMMSS).ext"
//   Syncthing           "X.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.ext"
//   Seafile             "X (SFConflict … ).ext"
// each with or without ".ext"; the canonical name is "X.ext" (or "X").
std::optional<ConflictCopyName> conflictCopyName(const QString& fileName);

}  // namespace qd

#endif  // QUILLDESK_SYNC_CONFLICT_COPY_NAMES_H_
