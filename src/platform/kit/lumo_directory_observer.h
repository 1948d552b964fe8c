// LumoDirectoryObserver: tells which files appeared or changed below a set of folders,
// subfolders included, so that watched folders can import new files.
//
// A file is reported once it is complete: when a writer closes it after writing, or when
// it is moved or linked into an observed folder. A folder that appears below an observed
// one is observed from then on, and the files it already holds are reported. Hidden files
// are reported too; callers decide what to skip.
//
// The callback runs on the observer's own thread, with the paths of one batch of events
// (each path once). The member functions may be called from any thread, the callback
// included (but not the destructor from the callback); after stopObservingDirectories() or
// destruction returns, the callback is not called again.

#ifndef QUILLDESK_PLATFORM_KIT_LUMO_DIRECTORY_OBSERVER_H_
#define QUILLDESK_PLATFORM_KIT_LUMO_DIRECTORY_OBSERVER_H_

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qd {

class LumoDirectoryObserver {
 public:
  using Callback = std::function<void(const QStringList& paths)>;

  explicit LumoDirectoryObserver(Callback callback);
  ~LumoDirectoryObserver();
  LumoDirectoryObserver(const LumoDirectoryObserver&) = delete;
  LumoDirectoryObserver& operator=(const LumoDirectoryObserver&) = delete;

  // Observes exactly these folders (and their subfolders) from now on; folders observed
  // before and not listed are no longer observed. A path that is no folder is logged and
  // left out. False when the system refuses to observe (its watch limit), logged as well.
  bool observeDirectories(const QStringList& paths);
  void stopObservingDirectories();
  // Called, on the observer's thread, when the system dropped events: files may have
  // changed without being reported, so the caller lists its folders again.
  void setOverflowCallback(std::function<void()> callback);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_LUMO_DIRECTORY_OBSERVER_H_
