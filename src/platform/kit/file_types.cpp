#include "platform/kit/file_types.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace qd {

namespace {

bool conformsToAny(const QMimeType& type, const QStringList& types) {
  for (const QString& name : types) {
    if (type.inherits(name)) return true;
  }
  return false;
}

}  // namespace

bool vxIsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool vxIsDir(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool vxIsFileOfTypes(const QString& path, const QStringList& types) {
  return vxIsFile(path) && conformsToAny(QMimeDatabase().mimeTypeForFile(path), types);
}

bool vxIsFilePackage(const QString& path, const QStringList& exceptTypes) {
  if (!vxIsDir(path)) return false;
  // A folder's content says nothing of its type; only its name's extension can.
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension);
  return !type.isDefault() && !conformsToAny(type, exceptTypes);
}

QString vxFileUTI(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return QString();
  return QMimeDatabase().mimeTypeForFile(info).name();
}

}  // namespace qd
