/*
 * Waits for files that another program writes later. handlePromisedFiles sets an observer on a
 * fresh folder, gives it to the library to own, and then calls the installed requester, if there
 * is one. What the observer reports is filtered by isVisibleReadableFile and posted to the main
 * thread for the handler.
 */
#include "import/pasteboard/promised_file_intake.h"

#include "foundation/logger.h"
#include "foundation/main_thread.h"
#include "import/pasteboard/pasteboard_temp_folder.h"
#include "import/pasteboard/pasteboard_types.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/lumo_directory_observer.h"
#include "platform/kit/serial_queue.h"

#include <QFileInfo>

namespace qd {
namespace {

// The static inside the function is built at first use, so a requester can be installed at any
// point of start-up. It is empty until then.
PromisedFilesRequester& installedRequester() {
  static PromisedFilesRequester requester;
  return requester;
}

QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString withoutLastComponent(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : path.left(slash);
}

}  // namespace

void setPromisedFilesRequester(PromisedFilesRequester requester) { installedRequester() = std::move(requester); }

// Walks from the file name up through its parent folders, so a hidden folder rules out what lies
// in it: for /srv/.cache/a.pdf the name passes, then .cache gives false. The walk ends after ten
// components or when fewer than three characters remain.
bool isVisibleReadableFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) return false;
  if (path.size() < 3) return true;
  QString rest = path;
  for (int step = 0; step < 10; ++step) {
    const QString component = lastComponent(rest);
    if (component.isEmpty()) return true;
    if (component.startsWith(QLatin1Char('.'))) return false;
    rest = withoutLastComponent(rest);
    if (rest.size() < 3) return true;
  }
  return true;
}

bool handlePromisedFiles(const QMimeData& data, VXLedraLibrary& library, ReceivedFilesHandler handler) {
  QD_SOFT_ASSERT_MSG(isMainThread(), QStringLiteral("Code running outside of main thread."));
  // Tested before the reset below, so data without promises leaves a running intake alone.
  if (!data.hasFormat(kPromisedFileUrlPasteboardType) && !data.hasFormat(kPromiseContentsPasteboardType)) return false;
  library.setImportFolderObserver(nullptr);
  const std::optional<QString> folder = newEmptyTempFolder(library);
  if (!folder) {
    LumoLogger::log().warn(QStringLiteral("Pasteboard: no temporary folder for promised files"));
    return false;
  }
  LumoLogger::log().info(QStringLiteral("Pasteboard: Start listening to changes at %1").arg(*folder));
  auto observer = std::make_unique<LumoDirectoryObserver>([handler](const QStringList& paths) {
    LumoLogger::log().info(QStringLiteral("Pasteboard: Originally found files %1").arg(paths.join(QStringLiteral(", "))));
    QStringList visible;
    for (const QString& path : paths)
      if (isVisibleReadableFile(path)) visible << path;
    // A report with only hidden or unreadable files does not reach the handler.
    if (visible.isEmpty()) return;
    postToMain([handler, visible] {
      LumoLogger::log().info(QStringLiteral("Pasteboard: Finally handle files %1").arg(visible.join(QStringLiteral(", "))));
      handler(visible);
    });
  });
  observer->observeDirectories({*folder});
  library.setImportFolderObserver(std::move(observer));
  // Asked last: the observer is already in place when the first file is written.
  if (const PromisedFilesRequester& requester = installedRequester()) requester(data, *folder);
  return true;
}

}  // namespace qd
