/*
 * Turns inotify events into batches of file paths. The public methods fill a table from watch
 * descriptor to folder path, and a thread owned by Impl polls, resolves each event through that
 * table and runs the callbacks. One mutex guards the table, the other the switch that permits
 * callbacks. The second is never taken while the first is held, because a running callback may
 * itself call observeDirectories and need the table.
 */
#include "platform/kit/lumo_directory_observer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/kit/log.h"

namespace qd {

namespace {

// IN_CREATE is needed for new subfolders only; handle ignores it for files. IN_ONLYDIR makes
// adding a watch fail with ENOTDIR when the path no longer names a folder.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR;

void logLine(int level, const char* function, int line, const QString& message) {
  LumoLog::shared().logLevel(level, __FILE__, function, line, std::nullopt, message);
}

}  // namespace

struct LumoDirectoryObserver::Impl {
  explicit Impl(Callback callback)
      : callback(std::move(callback)),
        inotifyFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (inotifyFd < 0 || wakeFd < 0) {
      logLine(kLogError, "LumoDirectoryObserver", __LINE__,
              QStringLiteral("Cannot observe folders: %1").arg(strerror(errno)));
      return;
    }
    // Started in the body, not the initialiser list, because run uses members declared after the
    // thread, such as the mutexes and active.
    thread = std::thread([this] { run(); });
  }

  ~Impl() {
    // The thread must have ended before the descriptors it polls are closed.
    stopThread();
    if (inotifyFd >= 0) close(inotifyFd);
    if (wakeFd >= 0) close(wakeFd);
  }

  void stopThread() {
    if (!thread.joinable()) return;
    const uint64_t one = 1;
    // A nonzero counter makes wakeFd readable, which ends the endless poll in run. A callback in
    // progress finishes first, so join waits for it.
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    thread.join();
  }

  // Watches folder and every folder below it; the files already there go to found.
  // Caller holds mutex.
  bool watchTree(const QString& folder, QStringList* found) {
    // The watch comes before the listing: a file arriving in between is then seen by one or both,
    // and run drops the duplicate.
    if (!watchOne(folder)) return false;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
      const QString path = it.next();
      const QFileInfo info = it.fileInfo();
      // Links to folders are not followed, so a link pointing back up the tree cannot cause
      // endless recursion. Links to files still count as files.
      if (info.isDir() && !info.isSymLink()) {
        if (!watchTree(path, found)) return false;
      } else if (found && info.isFile()) {
        *found << path;
      }
    }
    return true;
  }

  bool watchOne(const QString& folder) {
    const int wd = inotify_add_watch(inotifyFd, QFile::encodeName(folder).constData(), kFolderEvents);
    if (wd < 0) {
      // A folder that vanished meanwhile is no failure; a full watch table is.
      if (errno == ENOENT || errno == ENOTDIR) return true;
      logLine(kLogWarning, "observeDirectories", __LINE__,
              QStringLiteral("Cannot observe %1: %2").arg(folder, strerror(errno)));
      return false;
    }
    // inotify returns the same descriptor for a folder already watched, so listing both /a and
    // /a/b leaves one entry for /a/b and its events arrive once.
    folders.insert(wd, folder);
    return true;
  }

  void unwatchAll() {
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) inotify_rm_watch(inotifyFd, it.key());
    folders.clear();
  }

  void run() {
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Stopping takes precedence over events still waiting to be read.
      if (fds[1].revents) return;
      QStringList batch;
      ssize_t length;
      // The descriptor is non-blocking, so read fails once the queue is empty and the loop ends
      // with everything pending in one batch.
      while ((length = read(inotifyFd, buffer, sizeof buffer)) > 0) {
        std::lock_guard lock(mutex);
        for (char* at = buffer; at < buffer + length;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          handle(*event, batch);
          // Records vary in size: len counts the name with its padding, and is 0 when there is no
          // name.
          at += sizeof(inotify_event) + event->len;
        }
      }
      const bool lost = std::exchange(overflowed, false);
      if (batch.isEmpty() && !lost) continue;
      batch.removeDuplicates();
      std::lock_guard lock(callbackMutex);
      if (active && !batch.isEmpty()) callback(batch);
      // active is tested again because the first callback may have stopped the observer.
      if (active && lost && overflowCallback) overflowCallback();
    }
  }

  // From the callback itself the callback mutex is already held by this thread.
  void setActive(bool on) {
    // Locking here would deadlock, since run holds callbackMutex around the callback. Other
    // threads take the lock and so wait for a running callback to return.
    if (std::this_thread::get_id() == thread.get_id()) {
      active = on;
      return;
    }
    std::lock_guard lock(callbackMutex);
    active = on;
  }

  // Caller holds mutex.
  void handle(const inotify_event& event, QStringList& batch) {
    if (event.mask & IN_IGNORED) {
      folders.remove(event.wd);
      return;
    }
    // Tested before the table lookup because an overflow event belongs to no watch and would be
    // dropped there.
    if (event.mask & IN_Q_OVERFLOW) {
      logLine(kLogWarning, "LumoDirectoryObserver", __LINE__,
              QStringLiteral("Too many changes at once; some were missed"));
      overflowed = true;
      return;
    }
    const auto folder = folders.constFind(event.wd);
    // Events queued before unwatchAll can still arrive with a descriptor no longer in the table;
    // an event without a name concerns the watched folder itself.
    if (folder == folders.cend() || event.len == 0) return;
    const QString path = *folder + QLatin1Char('/') + QFile::decodeName(event.name);
    if (event.mask & IN_ISDIR) {
      // Files may have landed in the new folder before its watch existed, so watchTree adds those
      // it finds to the batch.
      if (event.mask & (IN_CREATE | IN_MOVED_TO)) watchTree(path, &batch);
    } else if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
      // A file still being written is reported when it is closed, not when it is created.
      batch << path;
    }
  }

  Callback callback;
  std::function<void()> overflowCallback;  // guarded by callbackMutex
  bool overflowed = false;                 // the reading thread's own
  const int inotifyFd;
  const int wakeFd;
  std::thread thread;
  std::mutex mutex;
  QHash<int, QString> folders;  // watch descriptor to folder path; guarded by mutex
  // Held while the callback runs, so that stopping waits for a running callback.
  std::mutex callbackMutex;
  bool active = false;  // guarded by callbackMutex
};

LumoDirectoryObserver::LumoDirectoryObserver(Callback callback)
    : impl_(std::make_unique<Impl>(std::move(callback))) {}

LumoDirectoryObserver::~LumoDirectoryObserver() = default;

bool LumoDirectoryObserver::observeDirectories(const QStringList& paths) {
  if (impl_->inotifyFd < 0) return false;
  bool observing = true;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->unwatchAll();
    for (const QString& path : paths) {
      if (!QFileInfo(path).isDir()) {
        logLine(kLogWarning, "observeDirectories", __LINE__,
                QStringLiteral("Not a folder, not observed: %1").arg(path));
        continue;
      }
      // watchTree stands left of && so that the remaining folders are still tried after one has
      // failed. With nullptr, files already present are not reported.
      observing = impl_->watchTree(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), nullptr) && observing;
    }
  }
  impl_->setActive(true);
  return observing;
}

void LumoDirectoryObserver::stopObservingDirectories() {
  // Done before taking mutex: a running callback may be waiting for mutex, and holding it here
  // while waiting for that callback would deadlock.
  impl_->setActive(false);
  std::lock_guard lock(impl_->mutex);
  impl_->unwatchAll();
}

void LumoDirectoryObserver::setOverflowCallback(std::function<void()> callback) {
  std::lock_guard lock(impl_->callbackMutex);
  impl_->overflowCallback = std::move(callback);
}

}  // namespace qd
