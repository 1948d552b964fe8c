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

// Types the MIME database lacks, by extension: a mail application's message file, an
// RFC 822 message between a byte-count line and a property list.
QMimeType typeOfFile(const QFileInfo& info) {
  QMimeDatabase database;
  if (info.suffix().compare(QLatin1String("emlx"), Qt::CaseInsensitive) == 0)
    return database.mimeTypeForName(QStringLiteral("message/rfc822"));
  return database.mimeTypeForFile(info);
}

}  // namespace

bool vxIsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool vxIsDir(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool vxIsFileOfTypes(const QString& path, const QStringList& types) {
  return vxIsFile(path) && conformsToAny(typeOfFile(QFileInfo(path)), types);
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
  return typeOfFile(info).name();
}

}  // namespace qd
