#include "platform/kit/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace qd {

namespace {

// The home trash, or a trash at the top of another mount: ".Trash-<uid>" or ".Trash/<uid>".
bool isTrashFolder(const QDir& folder) {
  const QString home = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                           .absoluteFilePath(QStringLiteral("Trash"));
  if (QDir::cleanPath(folder.absolutePath()) == QDir::cleanPath(home)) return true;
  const QString uid = QString::number(::getuid());
  if (folder.dirName() == QStringLiteral(".Trash-") + uid) return true;
  QDir parent = folder;
  return folder.dirName() == uid && parent.cdUp() && parent.dirName() == QLatin1String(".Trash");
}

bool fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool moveItemToTrash(const QString& path, QString* trashedPath, QString* error) {
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  QDir().mkpath(QDir(home).filePath(QStringLiteral("Trash")));
  QFile item(path);
  if (!item.moveToTrash())
    return fail(error, QStringLiteral("%1 could not be moved to the trash: %2").arg(path, item.errorString()));
  // After the move the file object names the item in the trash.
  const QFileInfo landed(item.fileName());
  QDir trash = landed.absoluteDir();  // the folder above "files", which holds "info"
  const bool inFiles = trash.dirName() == QLatin1String("files") && trash.cdUp();
  const bool inTrash = landed.isAbsolute() && inFiles && isTrashFolder(trash);
  if (inTrash && (landed.exists() || landed.isSymLink())) {
    if (trashedPath) *trashedPath = landed.absoluteFilePath();
    return true;
  }
  // Not a trash: put the item back and drop the note Qt wrote beside it.
  const QString name = landed.fileName();
  const bool restored = QDir().rename(landed.absoluteFilePath(), path);
  if (inFiles) QFile::remove(trash.absoluteFilePath(QStringLiteral("info/%1.trashinfo").arg(name)));
  if (!restored)
    return fail(error, QStringLiteral("%1 went to %2 instead of the trash and could not be moved back")
                           .arg(path, landed.absoluteFilePath()));
  return fail(error, QStringLiteral("%1 could not be moved to the trash: there is no trash folder").arg(path));
}

}  // namespace qd
