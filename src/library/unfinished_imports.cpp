/*
 * Keeps a text file of uids, one per line, in the local storage folder. add appends a line, uids
 * reads them back as a set and clear deletes the file; one mutex keeps these three from
 * overlapping within an object.
 */
#include "library/unfinished_imports.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"

namespace qd {
namespace {

const QString kFileName = QStringLiteral("unfinished-imports.txt");

}  // namespace

UnfinishedImports::UnfinishedImports(const QString& localStorageFolder)
    : path_(QDir(localStorageFolder).filePath(kFileName)) {}

bool UnfinishedImports::add(const QString& uid) {
  const QByteArray line = uid.toUtf8() + '\n';
  std::lock_guard lock(mutex_);
  const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // A short write counts as failure, and fsync must succeed before the uid is reported as noted.
  // With no descriptor the later calls are skipped.
  bool written = fd >= 0 && ::write(fd, line.constData(), line.size()) == line.size() && ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) LumoLogger::log().error(QStringLiteral("#import cannot note the unfinished import in ") + path_);
  return written;
}

QSet<QString> UnfinishedImports::uids() const {
  std::lock_guard lock(mutex_);
  QSet<QString> uids;
  const std::optional<QByteArray> bytes = readWholeFile(path_);
  // A file that cannot be read gives the empty set.
  if (!bytes) return uids;
  for (const QByteArray& line : bytes->split('\n')) {
    const QString uid = QString::fromUtf8(line);
    // Drops pieces that are no uid, such as the empty one after the last newline; the set merges
    // repeated lines.
    if (isUid(uid)) uids.insert(uid);
  }
  return uids;
}

void UnfinishedImports::clear() {
  std::lock_guard lock(mutex_);
  QFile::remove(path_);
}

}  // namespace qd
