// File-system helpers of the kit.

#ifndef QUILLDESK_PLATFORM_KIT_FILES_H_
#define QUILLDESK_PLATFORM_KIT_FILES_H_

#include <QString>

namespace qd {

// Creates the folder and every missing parent; true when it exists afterwards.
bool makeDirs(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_FILES_H_
