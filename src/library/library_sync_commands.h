// Reopening a library, and what the sync triggers of VXLedraLibrary share: its timer's
// interval and the application's way of opening a package (the library layer cannot show
// windows, so the application installs it).
//
// Main thread only.

#ifndef QUILLDESK_LIBRARY_LIBRARY_SYNC_COMMANDS_H_
#define QUILLDESK_LIBRARY_LIBRARY_SYNC_COMMANDS_H_

#include <QUrl>
#include <chrono>
#include <functional>

namespace qd {

// Opens a library package the way the application does (in its window).
using LibraryOpener = std::function<void(const QUrl& url)>;
// Replaces the opener; an empty function removes it.
void installLibraryOpener(LibraryOpener opener);

// Hands url to the installed opener. With force, this device's local storage of the library
// (its local store and status) is deleted first, so the opening starts a new client and
// rebuilds the store from the package's change log. A package without info file keeps its
// local storage (logged); local storage that another opening holds is never deleted (logged),
// and the opening goes on with what is left.
void openLedraLibrary(const QUrl& url, bool force);

// The interval of every library's sync timer from its next opening on: 8 seconds unless set.
void setSyncTimerInterval(std::chrono::milliseconds interval);
std::chrono::milliseconds syncTimerInterval();

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_LIBRARY_SYNC_COMMANDS_H_
