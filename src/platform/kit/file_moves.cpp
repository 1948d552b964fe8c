#include "platform/kit/file_moves.h"

#include <fcntl.h>
#include <stdio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace qd {

namespace {

// Copies a file or a folder tree; false at the first failure. `created` tells whether the
// copy's top item was made, so that a failed copy removes only what it made itself.
bool copyItem(const QString& from, const QString& to, bool& created) {
  const QFileInfo info(from);
  if (!info.isDir() || info.isSymLink()) return created = QFile::copy(from, to);
  if (!QDir().mkdir(to)) return false;
  created = true;
  const QStringList names =
      QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    bool inner = false;
    if (!copyItem(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, inner)) return false;
  }
  return true;
}

}  // namespace

bool vxMove(const QString& from, const QString& to) {
  if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).exists()) return false;
  // renameat2 with RENAME_NOREPLACE refuses an existing target without a window between
  // the check and the rename in which another writer could create it.
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EXDEV) return false;
  if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) return false;
  bool created = false;
  if (!copyItem(from, to, created)) {
    if (created) vxRemoveFile(to);
    return false;
  }
  return vxRemoveFile(from);
}

bool vxRemoveFile(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || (!info.exists() && !info.isSymLink())) return false;
  if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
  return QFile::remove(path);
}

}  // namespace qd
