// Moving and removing items of the file system.
//
// Thread-safe; concurrent moves of the same item are the callers' business.

#ifndef QUILLDESK_PLATFORM_KIT_FILE_MOVES_H_
#define QUILLDESK_PLATFORM_KIT_FILE_MOVES_H_

#include <QString>

namespace qd {

// Moves the file or folder at from to the path to, also across file systems (then by copy
// and removal, and a half-made copy is removed again). Nothing is overwritten: when
// something is already at to, or from does not exist, nothing happens and the answer is
// false. Missing parent folders of to are not created.
bool vxMove(const QString& from, const QString& to);
// Removes the file, or the folder with everything in it. False when nothing was there or
// something could not be removed (what could be removed is then gone).
bool vxRemoveFile(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_FILE_MOVES_H_
