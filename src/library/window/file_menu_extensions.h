// Commands that higher subsystems (the import, the scanner) add to the library window's
// File menu, which this subsystem cannot reach itself.
//
// Main thread.

#ifndef QUILLDESK_LIBRARY_WINDOW_FILE_MENU_EXTENSIONS_H_
#define QUILLDESK_LIBRARY_WINDOW_FILE_MENU_EXTENSIONS_H_

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace qd {

class VXLedraLibrary;

using FileMenuExtension =
    std::function<void(QMenu* file, const std::shared_ptr<VXLedraLibrary>& library, QWidget* window)>;

// Every library window made from now on gets the extension's commands.
void addFileMenuExtension(FileMenuExtension extension);
// Adds the commands of every extension, in the order they were added.
void extendFileMenu(QMenu* file, const std::shared_ptr<VXLedraLibrary>& library, QWidget* window);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_FILE_MENU_EXTENSIONS_H_
