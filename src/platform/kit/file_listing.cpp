#include "platform/kit/file_listing.h"

#include <QDir>
#include <QDirIterator>

namespace qd {

QStringList vxListDir(const QString& path) {
  if (path.isEmpty()) return {};
  return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name);
}

QStringList vxListAllVisibleFilesInSubFolders(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isDir()) return {};
  QStringList files;
  // Without QDir::Hidden the iterator neither lists hidden entries nor descends into hidden folders.
  QDirIterator it(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  return files;
}

}  // namespace qd
