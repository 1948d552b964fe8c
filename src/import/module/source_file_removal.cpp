/*
 * Moves a source file away in two tiers, the trash first and then a folder beside the file, and
 * reports which one took it. The scheduled form runs the same removal from a timer on the main
 * thread. An atomic count, raised by the scheduling thread and lowered after the removal, links it
 * to the pending check.
 */
#include "import/module/source_file_removal.h"

#include "foundation/logger.h"
#include "platform/kit/file_moves.h"
#include "platform/kit/file_types.h"
#include "platform/kit/files.h"
#include "platform/kit/serial_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <atomic>

namespace qd {

namespace {
constexpr int kRemovalDelayMs = 2000;
}

SourceRemoval removeSourceFile(const QString& path, const MoveToTrash& moveToTrash) {
  if (moveToTrash(path)) return SourceRemoval::Trashed;
  LumoLogger::log().warn(
      QStringLiteral("Item at URL %1 has not been moved to trash, due to error: %2").arg(path, QStringLiteral("no trash")));
  if (!vxIsFile(path)) return SourceRemoval::Kept;
  LumoLogger::log().info(QStringLiteral("Trying to move to trash folder"));
  const QFileInfo info(path);
  const QString folder = info.dir().filePath(QStringLiteral(".LedraTrash"));
  if (!makeDirs(folder)) {
    LumoLogger::log().warn(QStringLiteral("Was not able to create folder %1").arg(folder));
    return SourceRemoval::Kept;
  }
  LumoLogger::log().info(QStringLiteral("Moving to %1").arg(folder));
  return vxMove(path, QDir(folder).filePath(info.fileName())) ? SourceRemoval::MovedBeside : SourceRemoval::Kept;
}

namespace {

std::atomic<int> pendingRemovals = 0;

}  // namespace

void scheduleSourceFileRemoval(const QString& path) {
  // Counted before the post, so the removal already shows as pending when this call returns.
  ++pendingRemovals;
  // The timer must live on the main thread, whose event loop outlasts the import's thread.
  postToMain([path] {
    QTimer::singleShot(kRemovalDelayMs, QCoreApplication::instance(), [path] {
      removeSourceFile(path);
      // Lowered whatever the outcome, so a file that was kept does not hold up a waiting caller.
      --pendingRemovals;
    });
  });
}

bool sourceFileRemovalsPending() { return pendingRemovals.load() > 0; }

}  // namespace qd
