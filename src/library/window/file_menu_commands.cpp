/*
 * Runs a process-wide list of callbacks on a File menu; entries are never removed, and a late one
 * reaches only menus filled after it.
 */
#include "library/window/file_menu_commands.h"

#include <vector>

namespace qd {

namespace {

std::vector<FileMenuCommand>& commands() {
  static std::vector<FileMenuCommand> registered;
  return registered;
}

}  // namespace

void registerFileMenuCommand(FileMenuCommand command) { commands().push_back(std::move(command)); }

void addFileMenuCommands(QMenu& menu, QWidget* window, const std::shared_ptr<VXLedraLibrary>& library) {
  for (const FileMenuCommand& command : commands()) command(menu, window, library);
}

}  // namespace qd
