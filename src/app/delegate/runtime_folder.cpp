/*
 * Finds or makes a directory that only the current user can enter and publishes it as
 * XDG_RUNTIME_DIR when that is not set. The preferred path is tried first, then a uniquely named
 * one beside it.
 */
#include "app/delegate/runtime_folder.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd {
namespace {

// A directory (not a link to one) owned by the user, with no access for others afterwards.
bool isPrivateDirectory(const QByteArray& path) {
  struct stat status {};
  if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
    return false;
  // The mask includes the setuid, setgid and sticky bits, so 01700 is reset to 0700 just as 0755
  // is.
  return (status.st_mode & 07777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

QString userName() {
  const struct passwd* user = ::getpwuid(::geteuid());
  return user && user->pw_name ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
}

}  // namespace

QString privateRuntimeFolder(const QString& preferred) {
  // The result of mkdir is ignored because the folder may already exist; the check after it
  // decides.
  const QByteArray path = QFile::encodeName(preferred);
  ::mkdir(path.constData(), 0700);
  if (isPrivateDirectory(path)) return preferred;
  // mkdtemp overwrites the six X in place, so it needs this writable copy.
  QByteArray fresh = path + "-XXXXXX";
  return ::mkdtemp(fresh.data()) ? QFile::decodeName(fresh) : QString();
}

void provideRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QString folder = privateRuntimeFolder(QDir::tempPath() + QStringLiteral("/runtime-") + userName());
  if (!folder.isEmpty()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

}  // namespace qd
