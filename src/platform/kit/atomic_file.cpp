/*
 * Replaces a file in one step and reads a file whole, turning errno values into messages. A write
 * goes to a new temporary file in the target's folder, which is synced, closed and only then
 * renamed over the target. Readers therefore find the old contents or the new, never a mixture,
 * and a failure before the rename leaves the target untouched.
 */
#include "platform/kit/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd {

namespace {

// Takes the error number as a parameter because errno may have changed by the time the message is
// built.
QString describeErrno(const char* step, const QString& path, int error) {
  return QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(step), path, QString::fromLocal8Bit(std::strerror(error)));
}

void setError(QString* target, const QString& message) {
  if (target) *target = message;
}

// A fresh name beside the target; the leading dot keeps it out of folder listings, and the
// random part keeps two writers of the same file apart.
int createTemporaryBeside(const QString& path, QByteArray* tempPath, int* error) {
  const QFileInfo info(path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString name = QStringLiteral("%1/.%2.tmp-%3")
                             .arg(info.absolutePath(), info.fileName())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    *tempPath = QFile::encodeName(name);
    // O_EXCL makes the call fail when the name exists, instead of opening another writer's file.
    // Only that failure is worth a new name; others, such as a missing folder, end the loop at
    // once.
    const int fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      *error = errno;
      return fd;
    }
  }
  *error = EEXIST;
  return -1;
}

bool writeAll(int fd, const QByteArray& contents, int* error) {
  const char* data = contents.constData();
  qsizetype left = contents.size();
  while (left > 0) {
    // A write may take fewer bytes than asked: with 10 left and 4 written, the next round starts 4
    // bytes further with 6 left.
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

void syncFolder(const QString& path) {
  const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Deliberately unchecked: the new file is complete and in place; only the durability of
  // the rename across a power cut is at stake, and some file systems refuse to sync folders.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& contents, QString* errorString) {
  QByteArray tempPath;
  int error = 0;
  const int fd = createTemporaryBeside(path, &tempPath, &error);
  if (fd < 0) {
    setError(errorString, describeErrno("Cannot create a temporary file for", path, error));
    return false;
  }
  const char* failedStep = nullptr;
  // The sync must come before the rename, or a power cut could leave the target's name on a file
  // whose data never reached the disk.
  if (!writeAll(fd, contents, &error)) {
    failedStep = "Cannot write";
  } else if (::fsync(fd) != 0) {
    error = errno;
    failedStep = "Cannot sync";
  }
  // Closes in every case so that the descriptor is not leaked, but an earlier failure keeps its
  // own step and error.
  if (::close(fd) != 0 && !failedStep) {
    error = errno;
    failedStep = "Cannot close";
  }
  // Rename replaces the target atomically only within one file system, which is why the temporary
  // file lies in the same folder.
  if (!failedStep && ::rename(tempPath.constData(), QFile::encodeName(path).constData()) != 0) {
    error = errno;
    failedStep = "Cannot replace";
  }
  if (failedStep) {
    ::unlink(tempPath.constData());
    setError(errorString, describeErrno(failedStep, path, error));
    return false;
  }
  syncFolder(path);
  return true;
}

std::optional<QByteArray> readWholeFile(const QString& path, FileReadError* error) {
  const auto fail = [&](int code, const char* step) -> std::optional<QByteArray> {
    if (error) {
      error->missing = code == ENOENT;
      error->message = describeErrno(step, path, code);
    }
    return std::nullopt;
  };
  int fd = -1;
  do {
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(errno, "Cannot open");

  struct stat status {};
  // Opening a folder for reading succeeds, so folders are caught here.
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    // If fstat failed, status is still all zero and errno is taken. It is saved before close,
    // which may overwrite it.
    const int code = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return fail(code, "Cannot read");
  }
  QByteArray contents;
  // The size is a hint only: the file may grow or shrink while it is read.
  contents.reserve(static_cast<qsizetype>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // Zero bytes means the end of the file; an empty file thus gives an empty array, not nullopt.
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return fail(code, "Cannot read");
    }
    contents.append(buffer, static_cast<qsizetype>(got));
  }
  ::close(fd);
  return contents;
}

}  // namespace qd
