/*
 * Takes write access from a folder in two steps, the permission bits first and the immutable flag
 * only if the process can still write, and undoes them in reverse order.
 */
#include "read_only_folder.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd::testing {

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(path) {
  ::chmod(QFile::encodeName(path_).constData(), 0555);
  if (::access(QFile::encodeName(path_).constData(), W_OK) == 0) setImmutable(true);
}

ReadOnlyFolder::~ReadOnlyFolder() {
  // The flag must go first, since chmod fails on an immutable folder.
  if (immutable_) setImmutable(false);
  ::chmod(QFile::encodeName(path_).constData(), 0755);
}

bool ReadOnlyFolder::effective() const {
  const QString probe = path_ + QStringLiteral("/.probe");
  const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(QFile::encodeName(probe).constData());
  return false;
}

void ReadOnlyFolder::setImmutable(bool on) {
  const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // immutable_ follows only a successful ioctl, so a file system without the flag leaves it
    // false and the destructor skips the clearing.
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
  }
  ::close(fd);
}

}  // namespace qd::testing
