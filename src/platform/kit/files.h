// File-system helpers of the kit.

#ifndef QUILLDESK_PLATFORM_KIT_FILES_H_
#define QUILLDESK_PLATFORM_KIT_FILES_H_

#include <QString>

namespace qd {

// Creates the folder and every missing parent; true when it exists afterwards.
bool makeDirs(const QString& path);
// path when nothing is there, else the first free "<name> 2.<ext>", "<name> 3.<ext>", ... in
// the same folder ("Report.tar.gz" gives "Report 2.tar.gz"). The name is only free at the
// moment of the call: the caller creates the file without replacing.
QString unusedFileName(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_FILES_H_
