// The process's private temporary folder: made on first use below the system's temporary
// folder, readable by the user only (0700), and removed with everything in it when the
// application quits. Nothing outside it is ever removed: removal works on the one path
// this process created, and a folder that was never made is not looked for.
//
// Thread-safe.

#ifndef QUILLDESK_PLATFORM_KIT_PRIVATE_TEMP_FOLDER_H_
#define QUILLDESK_PLATFORM_KIT_PRIVATE_TEMP_FOLDER_H_

#include <QString>

namespace qd {

// The folder's path, made now when there is none (again after destroyPrivateTempFolder);
// empty when it cannot be made.
QString privateTempFolder();
// A path in the folder that nothing uses yet, ending with suffix ("export.pdf" gives
// ".../3F9A2C-export.pdf"); the file itself is not created. Empty without a folder.
QString privateTempFolderFileNameWithSuffix(const QString& suffix);
// Removes the folder and its content; the next use makes a new one. Also runs when the
// application quits.
void destroyPrivateTempFolder();

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_PRIVATE_TEMP_FOLDER_H_
