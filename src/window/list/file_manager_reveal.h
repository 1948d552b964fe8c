// Showing files in the desktop's file manager: selected in their folder through the
// freedesktop FileManager1 interface, else their folders opened. Main thread.

#ifndef QUILLDESK_WINDOW_LIST_FILE_MANAGER_REVEAL_H_
#define QUILLDESK_WINDOW_LIST_FILE_MANAGER_REVEAL_H_

#include <QList>
#include <QUrl>

namespace qd {

void revealInFileManager(const QList<QUrl>& files);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_FILE_MANAGER_REVEAL_H_
