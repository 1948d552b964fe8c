// Whole-file writes that a reader never sees half done, and whole-file reads.
//
// Library files travel between machines through shared folders, so a write either leaves
// the complete new file or the old one: the bytes go to a temporary file in the target's
// folder, which is flushed and synced, then renamed over the target, and the folder is
// synced so the rename itself survives a crash.
//
// Thread-safe: the functions keep no state; two writers of one path race only for which
// complete file stays.

#ifndef QUILLDESK_PLATFORM_KIT_ATOMIC_FILE_H_
#define QUILLDESK_PLATFORM_KIT_ATOMIC_FILE_H_

#include <QByteArray>
#include <QString>

#include <optional>

namespace qd {

// Replaces (or creates) the file at path with contents. True on success; on failure the
// previous file is untouched, no temporary file is left behind and errorString (when
// given) says which step failed and why. The folder must exist.
bool writeFileAtomically(const QString& path, const QByteArray& contents, QString* errorString = nullptr);

struct FileReadError {
  bool missing = false;  // no file at the path: an outcome, not damage
  QString message;
};

// The whole content of the file at path, or nothing when it is missing or unreadable
// (error, when given, says which).
std::optional<QByteArray> readWholeFile(const QString& path, FileReadError* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_ATOMIC_FILE_H_
