/*
 * Checks on real temporary folders that files written, moved in or brought along inside a moved
 * folder are reported, and that a new set of folders or a stop ends the reports for the old ones.
 * Reports supplies the callback and gathers the paths under a mutex, while waitFor blocks the test
 * until a path has come. A path that must not come is checked after a later one has arrived.
 */
#include "platform/kit/lumo_directory_observer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qd {
namespace {

using namespace std::chrono_literals;

// Collects what the observer reports and lets the test wait until a path has arrived.
class Reports {
 public:
  // The callback keeps a pointer to this object. The tests declare Reports before the observer, so
  // it is destroyed after it.
  LumoDirectoryObserver::Callback callback() {
    return [this](const QStringList& paths) {
      std::lock_guard lock(mutex_);
      seen_ << paths;
      changed_.notify_all();
    };
  }
  // Paths stay in seen_, so one that came before the call counts at once. Gives false when ten
  // seconds pass without it.
  bool waitFor(const QString& path) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return seen_.contains(path); });
  }
  QStringList seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  QStringList seen_;
};

void write(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file is closed when QFile goes out of scope, so the content is complete when the caller
  // starts to wait.
  file.write(content);
}

TEST(LumoDirectoryObserver, ReportsWrittenMovedAndNestedFiles) {
  QTemporaryDir watched;
  QTemporaryDir outside;
  Reports reports;
  LumoDirectoryObserver observer(reports.callback());
  ASSERT_TRUE(observer.observeDirectories({watched.path()}));

  write(watched.filePath(QStringLiteral("scan.pdf")), "%PDF");
  EXPECT_TRUE(reports.waitFor(watched.filePath(QStringLiteral("scan.pdf"))));

  // Written outside the watched folder, so the move is the one thing there that can cause a
  // report.
  write(outside.filePath(QStringLiteral("moved.pdf")), "%PDF");
  ASSERT_TRUE(QFile::rename(outside.filePath(QStringLiteral("moved.pdf")),
                            watched.filePath(QStringLiteral("moved.pdf"))));
  EXPECT_TRUE(reports.waitFor(watched.filePath(QStringLiteral("moved.pdf"))));

  // A folder with content moved in at once: its files were never written inside.
  ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("batch/inner"))));
  write(outside.filePath(QStringLiteral("batch/inner/old.pdf")), "%PDF");
  ASSERT_TRUE(
      QFile::rename(outside.filePath(QStringLiteral("batch")), watched.filePath(QStringLiteral("batch"))));
  EXPECT_TRUE(reports.waitFor(watched.filePath(QStringLiteral("batch/inner/old.pdf"))));

  // The moved-in folder is observed from then on.
  write(watched.filePath(QStringLiteral("batch/inner/new.pdf")), "%PDF");
  EXPECT_TRUE(reports.waitFor(watched.filePath(QStringLiteral("batch/inner/new.pdf"))));
}

TEST(LumoDirectoryObserver, ObservingReplacesTheSetAndStopEndsReports) {
  QTemporaryDir first;
  QTemporaryDir second;
  Reports reports;
  LumoDirectoryObserver observer(reports.callback());
  ASSERT_TRUE(observer.observeDirectories({first.path()}));
  // The second path was never created, and the call is still expected to succeed and observe the
  // other folder.
  ASSERT_TRUE(observer.observeDirectories({second.path(), first.filePath(QStringLiteral("missing"))}));

  write(first.filePath(QStringLiteral("ignored.pdf")), "%PDF");
  write(second.filePath(QStringLiteral("seen.pdf")), "%PDF");
  EXPECT_TRUE(reports.waitFor(second.filePath(QStringLiteral("seen.pdf"))));

  observer.stopObservingDirectories();
  write(second.filePath(QStringLiteral("after-stop.pdf")), "%PDF");
  // Restarting on the first folder and seeing its new file proves the earlier events
  // had their chance to arrive.
  ASSERT_TRUE(observer.observeDirectories({first.path()}));
  write(first.filePath(QStringLiteral("marker.pdf")), "%PDF");
  EXPECT_TRUE(reports.waitFor(first.filePath(QStringLiteral("marker.pdf"))));
  // The file already lay in the folder when observing began again, so this also shows that old
  // content is not reported as new.
  EXPECT_FALSE(reports.seen().contains(first.filePath(QStringLiteral("ignored.pdf"))));
  EXPECT_FALSE(reports.seen().contains(second.filePath(QStringLiteral("after-stop.pdf"))));
}

}  // namespace
}  // namespace qd
