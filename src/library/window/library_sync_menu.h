// The sync commands of a library window's menu: "Sync Now" queues a sync run, "Rebuild Local
// Copy" throws away this device's local copy of the library and rebuilds it from the package
// (the window closes and the library opens again).
//
// Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_LIBRARY_SYNC_MENU_H_
#define QUILLDESK_LIBRARY_WINDOW_LIBRARY_SYNC_MENU_H_

#include <memory>

class QMenu;

namespace qd {

class VXLedraLibrary;

// Adds the commands to menu; they act on library while it lives.
void addSyncCommands(QMenu* menu, const std::weak_ptr<VXLedraLibrary>& library);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_LIBRARY_SYNC_MENU_H_
