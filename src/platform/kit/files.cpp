/*
 * Creates folder paths, and finds a free file name by testing numbered candidates from 2 upwards.
 */
#include "platform/kit/files.h"

#include <QDir>
#include <QFileInfo>

namespace qd {

bool makeDirs(const QString& path) { return QDir().mkpath(path); }

QString unusedFileName(const QString& path) {
  const QFileInfo info(path);
  // exists() is false for a dangling link, which still occupies the name.
  const auto taken = [](const QString& candidate) {
    const QFileInfo item(candidate);
    return item.exists() || item.isSymLink();
  };
  if (!taken(path)) return path;
  const QString suffix = info.completeSuffix();
  // The extra 1 takes off the dot before the suffix: for "Report.tar.gz" the suffix "tar.gz" has 6
  // characters, so 7 are chopped and "Report" stays.
  const QString stem = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
  for (int number = 2;; ++number) {
    QString name = stem + QLatin1Char(' ') + QString::number(number);
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    const QString candidate = info.dir().filePath(name);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace qd
