#include "platform/kit/private_temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

#include "platform/kit/short_id.h"

namespace qd {
namespace {

struct Folder {
  std::mutex mutex;
  std::unique_ptr<QTemporaryDir> dir;  // GUARDED_BY(mutex); removes itself when destroyed
  bool quitHooked = false;             // GUARDED_BY(mutex)
};

// Lives until static destruction, so a process that ends without quitting the event loop
// still removes the folder.
Folder& folder() {
  static Folder instance;
  return instance;
}

}  // namespace

QString privateTempFolder() {
  Folder& state = folder();
  std::lock_guard lock(state.mutex);
  if (!state.dir) {
    // QTemporaryDir makes the folder with mode 0700 under a fresh random name.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quilldesk-XXXXXX"));
    if (!dir->isValid()) return {};
    state.dir = std::move(dir);
  }
  if (!state.quitHooked && QCoreApplication::instance()) {
    state.quitHooked = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &destroyPrivateTempFolder);
  }
  return state.dir->path();
}

QString privateTempFolderFileNameWithSuffix(const QString& suffix) {
  const QString base = privateTempFolder();
  if (base.isEmpty()) return {};
  for (;;) {
    const QString path = base + QLatin1Char('/') + uidShort() + QLatin1Char('-') + suffix;
    if (!QFileInfo::exists(path)) return path;
  }
}

void destroyPrivateTempFolder() {
  std::unique_ptr<QTemporaryDir> dir;
  {
    Folder& state = folder();
    std::lock_guard lock(state.mutex);
    dir = std::move(state.dir);
  }
  // QTemporaryDir's removal does not follow symbolic links out of the folder.
}

}  // namespace qd
