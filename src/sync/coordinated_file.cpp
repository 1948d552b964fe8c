/*
 * Saves and loads one file in a single call each: the write makes the folder, then replaces the
 * file, and stops at the first step that fails with one logged warning.
 */
#include "sync/coordinated_file.h"

#include "foundation/logger.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/files.h"

#include <QFileInfo>

namespace qd {
namespace {

void logWriteError(const QUrl& url, const QString& error) {
  LumoLogger::log().warn(QStringLiteral("🪵 Error writing file ") + url.toString() +
                         QStringLiteral("\nError: ") + error);
}

}  // namespace

bool qyWriteData(const QByteArray& bytes, const QUrl& url) {
  const QString path = url.toLocalFile();
  const QString folder = QFileInfo(path).absolutePath();
  // Must come first: the atomic write puts its temporary file in this folder.
  if (!makeDirs(folder)) {
    logWriteError(url, QStringLiteral("cannot create folder ") + folder);
    return false;
  }
  QString error;
  if (!writeFileAtomically(path, bytes, &error)) {
    logWriteError(url, error);
    return false;
  }
  return true;
}

std::optional<QByteArray> qyReadData(const QUrl& url) { return readWholeFile(url.toLocalFile()); }

}  // namespace qd
