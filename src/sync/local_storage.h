// Where this machine keeps its own data about a library, outside the package: the folder
// <AppLocalDataLocation>/data/<local storage name>/ with the local store database-5.sqlite,
// the status file status-5.json and the lock file held while the library is open.
//
// The local storage name is the workspace id, ".", and the base-32 SHA-256 of the
// library's canonical URL text. Canonical means symlinks resolved, ".." and "." removed,
// and the folder URL form with a trailing "/", so one package opened by two spellings of
// its path gets one store and one client id; a moved or renamed package gets a fresh one.
//
// Thread-safe: no shared state (each LocalStorageLock object belongs to one owner).

#ifndef QUILLDESK_SYNC_LOCAL_STORAGE_H_
#define QUILLDESK_SYNC_LOCAL_STORAGE_H_

#include <QString>
#include <QUrl>

#include <memory>

namespace qd {

// Ties the local store and the status together: a status of an older version makes the
// local store be rebuilt from the change log.
inline constexpr int kDatabaseVersion = 5;

// The folder URL of a package as the local storage name is made from; non-file URLs are
// returned as they are.
QUrl canonicalLibraryUrl(const QUrl& libraryUrl);

// The application's per-user private folder (QStandardPaths::AppLocalDataLocation).
QString privateSupportFolder();

QString localStorageName(const QString& workspaceId, const QUrl& libraryUrl);
// The folder URL (with a trailing "/"); the folder is not created.
QUrl localStorageUrl(const QString& workspaceId, const QUrl& libraryUrl);
// database-5.sqlite in the local storage folder.
QUrl databaseFileUrl(const QString& workspaceId, const QUrl& libraryUrl);
// status-5.json in the local storage folder.
QUrl statusFileUrl(const QString& workspaceId, const QUrl& libraryUrl);

// This device's transaction files that the package refused, kept in the local storage
// folder until they are written (local_change_log.h).
inline const QString kPendingFolderName = QStringLiteral("pending");
// The uids of the documents this device is importing (unfinished_imports.h).
inline const QString kUnfinishedImportsFileName = QStringLiteral("unfinished-imports.txt");

// Empties a local storage folder for a fresh local store and status, except the lock file
// (the lock held on it stays meaningful), the pending folder (the changes waiting there
// reach the package under the new client id, and the new store from them) and the note of
// unfinished imports (their documents come back busy with the rebuilt store).
void clearLocalStorage(const QUrl& folderUrl);

// An exclusive lock on a library's local storage folder, held while the library is open so
// that two processes never share one client id. The kernel drops it when the process ends,
// so a crash leaves no stale lock. Released on destruction.
class LocalStorageLock {
 public:
  // Takes the lock in folderUrl, creating the folder when needed. Nothing when another
  // open file description holds it (another process, or this one opening the library
  // twice) or the folder cannot be used; error (when given) says which.
  static std::unique_ptr<LocalStorageLock> acquire(const QUrl& folderUrl, QString* error = nullptr);

  ~LocalStorageLock();
  LocalStorageLock(const LocalStorageLock&) = delete;
  LocalStorageLock& operator=(const LocalStorageLock&) = delete;

 private:
  explicit LocalStorageLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace qd

#endif  // QUILLDESK_SYNC_LOCAL_STORAGE_H_
