// The library window's Edit menu: Undo and Redo of the library's record changes (the undo
// manager of its main context), each followed by a save, so the change is kept and the
// window follows it as after any edit. Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_EDIT_MENU_H_
#define QUILLDESK_LIBRARY_WINDOW_EDIT_MENU_H_

#include <memory>

class QMenu;

namespace qd {

class VXLedraLibrary;
class VXLibraryWindow;

// Adds the menu to the window's menu bar; its items are named "undo" and "redo" and are
// enabled while there is something to undo or redo.
QMenu* addEditMenu(VXLibraryWindow* window, const std::shared_ptr<VXLedraLibrary>& library);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_EDIT_MENU_H_
