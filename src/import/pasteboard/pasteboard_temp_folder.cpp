/*
 * Picks the first number from 1 upwards that names no entry in the library's temporary folder yet:
 * with 1 and 2 present, the answer is folder 3.
 */
#include "import/pasteboard/pasteboard_temp_folder.h"

#include "library/vx_ledra_library.h"

#include <QDir>
#include <QUrl>

namespace qd {

std::optional<QString> newEmptyTempFolder(const VXLedraLibrary& library) {
  const std::optional<QUrl> base = library.tempFolderUrl();
  if (!base) return std::nullopt;
  const QDir dir(base->toLocalFile());
  int64_t number = 1;
  while (dir.exists(QString::number(number))) ++number;
  const std::optional<QUrl> folder = library.tempFolderUrl(number);
  if (!folder) return std::nullopt;
  return QDir(folder->toLocalFile()).absolutePath();
}

}  // namespace qd
