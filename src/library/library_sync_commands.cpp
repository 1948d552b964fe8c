#include "library/library_sync_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <atomic>

#include "foundation/installed_hook.h"
#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/user_defaults.h"
#include "sync/info_file.h"
#include "sync/local_storage.h"

namespace qd {
namespace {

constexpr std::chrono::milliseconds kDefaultSyncTimerInterval{8000};
// The closed library's window is gone before the new one appears.
constexpr std::chrono::milliseconds kReopenDelay{200};

std::atomic<int64_t> timerIntervalMs{kDefaultSyncTimerInterval.count()};

InstalledHook<LibraryOpener>& opener() {
  static InstalledHook<LibraryOpener> shared;
  return shared;
}

bool userDefault(const QString& key) { return UserDefaults::standard().boolValue(key); }

// The lock keeps a rebuild from deleting the store of a library that another opening (this
// process or another) still has open.
void removeLocalStorage(const QUrl& url) {
  const LumoLogger& log = LumoLogger::log();
  const std::optional<SyncInfoFile> info = readInfoFile(url);
  if (!info) {
    log.error(QStringLiteral("Could not read info file from ") + url.toString());
    return;
  }
  const QUrl folder = localStorageUrl(info->workspaceId, url);
  QString error;
  std::unique_ptr<LocalStorageLock> lock = LocalStorageLock::acquire(folder, &error);
  if (!lock) {
    log.error(QStringLiteral("Error removing database: ") + error);
    return;
  }
  clearLocalStorage(folder);
}

}  // namespace

void installLibraryOpener(LibraryOpener newOpener) { opener().install(std::move(newOpener)); }

void openLedraLibrary(const QUrl& url, bool force) {
  if (force) removeLocalStorage(url);
  const std::shared_ptr<const LibraryOpener> open = opener().get();
  if (!open) {
    LumoLogger::log().error(QStringLiteral("#lib nothing installed to open ") + url.toString());
    return;
  }
  (*open)(url);
}

void setSyncTimerInterval(std::chrono::milliseconds interval) { timerIntervalMs = interval.count(); }

std::chrono::milliseconds syncTimerInterval() { return std::chrono::milliseconds(timerIntervalMs.load()); }

QString VXLedraLibrary::syncLogPrefix() const { return QStringLiteral("#lib #sync %1.%2").arg(nr_).arg(uid_.left(6)); }

void VXLedraLibrary::triggerSync() {
  LumoLogger::log().info(syncLogPrefix() + QStringLiteral(" sync trigger"));
  if (sync_) sync_->triggerSync();
}

void VXLedraLibrary::triggerTimerSync() {
  if (userDefault(QStringLiteral("SyncIgnoreTimeInterval"))) return;
  LumoLogger::log().info(syncLogPrefix() + QStringLiteral(" sync trigger timer"));
  if (sync_) sync_->triggerSync();
}

void VXLedraLibrary::triggerWindowActiveSync() {
  LumoLogger::log().info(syncLogPrefix() + QStringLiteral(" sync trigger window active"));
  ++windowActiveCount_;
  // The first activation is the library window appearing, just after the opening's own run.
  if (windowActiveCount_ >= 2 && !userDefault(QStringLiteral("SyncIgnoreWindowActive")) && sync_)
    sync_->triggerSync();
}

void VXLedraLibrary::doSync() {
  LumoLogger::log().info(syncLogPrefix() + QStringLiteral(" sync trigger manually"));
  if (sync_) sync_->triggerSync();
}

void VXLedraLibrary::doSyncFull() {
  if (fileURL_.isEmpty()) return;
  const QUrl url = fileURL_;
  LumoLogger::log().info(syncLogPrefix() + QStringLiteral(" rebuild local copy of ") + url.toString());
  close();
  QTimer::singleShot(kReopenDelay, QCoreApplication::instance(), [url] { openLedraLibrary(url, true); });
}

void VXLedraLibrary::startTriggers() {
  syncTimer_ = std::make_unique<QTimer>();
  syncTimer_->setInterval(syncTimerInterval());
  QObject::connect(syncTimer_.get(), &QTimer::timeout, [this] { triggerTimerSync(); });
  syncTimer_->start();
  // Without a GUI application (the command line, tests) no window ever becomes active.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    windowActiveConnection_ =
        QObject::connect(gui, &QGuiApplication::focusWindowChanged, [this](QWindow* window) {
          // Menus and tool tips take the focus for a moment; the window they return it to was
          // active all along.
          if (window && (window->type() == Qt::Popup || window->type() == Qt::ToolTip)) return;
          if (window == activeWindow_) return;
          activeWindow_ = window;
          if (window) triggerWindowActiveSync();
        });
  }
}

void VXLedraLibrary::stopWindowActiveTrigger() {
  QObject::disconnect(windowActiveConnection_);
  windowActiveConnection_ = {};
}

}  // namespace qd
