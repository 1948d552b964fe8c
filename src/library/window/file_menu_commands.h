// Commands that subsystems above the library window add to its File menu (the report, the
// import's watched folders and scanner), each registered once at start and added, in the
// order registered, to every library window's menu; this subsystem cannot reach them itself.
// Main thread.

#ifndef QUILLDESK_LIBRARY_WINDOW_FILE_MENU_COMMANDS_H_
#define QUILLDESK_LIBRARY_WINDOW_FILE_MENU_COMMANDS_H_

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace qd {

class VXLedraLibrary;

using FileMenuCommand =
    std::function<void(QMenu& menu, QWidget* window, const std::shared_ptr<VXLedraLibrary>& library)>;

void registerFileMenuCommand(FileMenuCommand command);
void addFileMenuCommands(QMenu& menu, QWidget* window, const std::shared_ptr<VXLedraLibrary>& library);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_FILE_MENU_COMMANDS_H_
