/*
 * Works out where a library's local data lives on this machine and guards that folder with a
 * kernel lock. A library URL is first brought to one canonical spelling, then hashed into a folder
 * name, from which the database and status paths follow. These path functions create nothing on
 * disk; the folder comes into being when the lock is acquired. Emptying the folder spares the lock
 * file, so it can be done while the lock is held.
 */
#include "sync/local_storage.h"

#include "foundation/uid.h"
#include "platform/kit/files.h"
#include "sync/json_fields_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qd {

namespace {

const QString kLockFileName = QStringLiteral("library.lock");

// Reads the process id that acquire wrote at offset 0: "4711\n" gives "process 4711". An empty
// file or a failed read gives "another process".
QString holderDescription(int fd) {
  char buffer[32] = {};
  const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
  const QByteArray pid = QByteArray(buffer, got > 0 ? got : 0).trimmed();
  return pid.isEmpty() ? QStringLiteral("another process") : QStringLiteral("process %1").arg(QString::fromLatin1(pid));
}

}  // namespace

QUrl canonicalLibraryUrl(const QUrl& libraryUrl) {
  if (!libraryUrl.isLocalFile()) return libraryUrl;
  const QFileInfo info(libraryUrl.toLocalFile());
  QString path = info.canonicalFilePath();
  // A package that does not exist (yet) cannot have its links resolved; its cleaned
  // absolute path is the best name it has.
  if (path.isEmpty()) path = QDir::cleanPath(info.absoluteFilePath());
  // The name is a hash of this text, so "/a/Lib" and "/a/Lib/" must not differ.
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return QUrl::fromLocalFile(path);
}

void clearLocalStorage(const QUrl& folderUrl) {
  QDir folder(folderUrl.toLocalFile());
  for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString name = entry.fileName();
    // Were the lock file removed, another process could create a new one and lock that while the
    // old lock is still held.
    if (name == kLockFileName || name == kPendingFolderName || name == kUnfinishedImportsFileName) continue;
    // isDir() follows symlinks, so a link to a folder is removed as a file and its target stays
    // untouched.
    if (entry.isDir() && !entry.isSymLink())
      QDir(entry.filePath()).removeRecursively();
    else
      QFile::remove(entry.filePath());
  }
}

QString privateSupportFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

QString localStorageName(const QString& workspaceId, const QUrl& libraryUrl) {
  const QByteArray urlText = canonicalLibraryUrl(libraryUrl).toString(QUrl::FullyEncoded).toUtf8();
  return workspaceId + QLatin1Char('.') + base32Encode(QCryptographicHash::hash(urlText, QCryptographicHash::Sha256));
}

QUrl localStorageUrl(const QString& workspaceId, const QUrl& libraryUrl) {
  // Both arguments go in with one arg() call, so a "%2" inside the folder path is not replaced.
  return QUrl::fromLocalFile(QStringLiteral("%1/data/%2/").arg(privateSupportFolder(),
                                                                localStorageName(workspaceId, libraryUrl)));
}

QUrl databaseFileUrl(const QString& workspaceId, const QUrl& libraryUrl) {
  return appendingPathComponent(localStorageUrl(workspaceId, libraryUrl),
                                QStringLiteral("database-%1.sqlite").arg(kDatabaseVersion));
}

QUrl statusFileUrl(const QString& workspaceId, const QUrl& libraryUrl) {
  return appendingPathComponent(localStorageUrl(workspaceId, libraryUrl),
                                QStringLiteral("status-%1.json").arg(kDatabaseVersion));
}

std::unique_ptr<LocalStorageLock> LocalStorageLock::acquire(const QUrl& folderUrl, QString* error) {
  const QString folder = folderUrl.toLocalFile();
  const QString path = appendingPathComponent(folderUrl, kLockFileName).toLocalFile();
  const auto fail = [&](const QString& message) -> std::unique_ptr<LocalStorageLock> {
    if (error) *error = message;
    return nullptr;
  };
  if (!makeDirs(folder)) return fail(QStringLiteral("Cannot create the folder %1").arg(folder));
  // No O_TRUNC, since the file may hold the current holder's process id. O_CLOEXEC keeps an
  // executed child from inheriting the descriptor and with it the lock.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return fail(QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  }
  // flock, not a lock file's mere presence: the kernel releases it when the holder dies.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as the calls below may overwrite errno.
    const int code = errno;
    const QString message = code == EWOULDBLOCK
                                ? QStringLiteral("The library is already open in %1").arg(holderDescription(fd))
                                : QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
    ::close(fd);
    return fail(message);
  }
  // Best effort: the process id only improves the message a later competitor shows.
  const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
  // Without truncation, "678\n" written over "12345\n" would leave "678\n5\n".
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
  }
  return std::unique_ptr<LocalStorageLock>(new LocalStorageLock(fd));
}

// Closing releases the lock; the file stays for the next acquire.
LocalStorageLock::~LocalStorageLock() { ::close(fd_); }

}  // namespace qd
