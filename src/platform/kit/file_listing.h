// Listing the contents of folders. Names and paths come sorted, so that imports of a
// folder run in a stable order.
//
// Thread-safe.

#ifndef QUILLDESK_PLATFORM_KIT_FILE_LISTING_H_
#define QUILLDESK_PLATFORM_KIT_FILE_LISTING_H_

#include <QString>
#include <QStringList>

namespace qd {

// The names of every entry of the folder, hidden ones included, without "." and "..";
// empty when there is no folder.
QStringList vxListDir(const QString& path);
// The paths of the visible files below the folder, subfolders included. Entries whose name
// starts with "." are hidden, and so is everything inside a hidden folder. Symbolic links
// to folders are not followed, so a link loop cannot make the listing endless.
QStringList vxListAllVisibleFilesInSubFolders(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_FILE_LISTING_H_
