// Moving an imported source file out of the way once its document is complete: into the
// desktop's trash, or, where there is none (another file system, no trash folder), into a
// ".LedraTrash" folder beside the file. Never deletes anything.

#ifndef QUILLDESK_IMPORT_MODULE_SOURCE_FILE_REMOVAL_H_
#define QUILLDESK_IMPORT_MODULE_SOURCE_FILE_REMOVAL_H_

#include <QFile>
#include <QString>

#include <functional>

namespace qd {

enum class SourceRemoval { Trashed, MovedBeside, Kept };

// Runs at once on the calling thread. The trash is the desktop's freedesktop.org trash;
// where the file system has none, moveToTrash answers false.
using MoveToTrash = std::function<bool(const QString&)>;
SourceRemoval removeSourceFile(const QString& path,
                               const MoveToTrash& moveToTrash = [](const QString& p) { return QFile::moveToTrash(p); });

// Two seconds later on the main thread, as the import ends before the file may go.
void scheduleSourceFileRemoval(const QString& path);
// Removals scheduled and not yet done: a command waits for them before it ends.
bool sourceFileRemovalsPending();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_SOURCE_FILE_REMOVAL_H_
