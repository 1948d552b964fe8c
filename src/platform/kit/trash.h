// Moving files and folders into the freedesktop trash, checked.
//
// Qt 6.4's QFile::moveToTrash answers true also when it could not establish a trash
// folder: it then moves the item into "files" below the working folder. Here the home
// trash ($XDG_DATA_HOME/Trash) is made first, and a move that did not land in a trash
// folder is undone, so the item is either in a trash or where it was.
//
// Thread-safe as far as the file system is; the working folder must not change meanwhile.

#ifndef QUILLDESK_PLATFORM_KIT_TRASH_H_
#define QUILLDESK_PLATFORM_KIT_TRASH_H_

#include <QString>

namespace qd {

// True when the item went to a trash; then trashedPath (when given) is where it lies. False
// with the reason in error (when given); the item is then where it was, unless even moving
// it back failed, which error says.
bool moveItemToTrash(const QString& path, QString* trashedPath = nullptr, QString* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_TRASH_H_
