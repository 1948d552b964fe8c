/*
 * Keeps callbacks in a list created on first use, which makes registration independent of static
 * initialisation order, and calls each on the menu being extended.
 */
#include "library/window/file_menu_extensions.h"

#include <vector>

namespace qd {

namespace {

std::vector<FileMenuExtension>& extensions() {
  static std::vector<FileMenuExtension> list;
  return list;
}

}  // namespace

void addFileMenuExtension(FileMenuExtension extension) { extensions().push_back(std::move(extension)); }

void extendFileMenu(QMenu* file, const std::shared_ptr<VXLedraLibrary>& library, QWidget* window) {
  for (const FileMenuExtension& extension : extensions()) extension(file, library, window);
}

}  // namespace qd
