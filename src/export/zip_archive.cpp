/*
 * Builds the archive with libzip and touches the target path only in the last step, a rename
 * within the same folder. The loop only registers the files; libzip reads their contents during
 * the close, so they must stay in place until then. Once the archive is open, failures up to and
 * including the close share one cleanup lambda.
 */
#include "export/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>

#include <cstdio>

namespace qd {

std::optional<QString> writeFlatZipArchive(const QStringList& filePaths, const QString& archivePath) {
  const QFileInfo target(archivePath);
  const QString temporaryPath = target.absoluteDir().filePath(
      QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(temporaryPath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) return QStringLiteral("The archive %1 could not be made (libzip error %2)").arg(archivePath).arg(code);
  auto fail = [&](const QString& what) {
    // The error text belongs to the archive, so it is copied before the discard frees it.
    const QString reason = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_strerror(archive)));
    zip_discard(archive);
    QFile::remove(temporaryPath);
    return reason;
  };
  for (const QString& path : filePaths) {
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source) return fail(QStringLiteral("%1 could not be read").arg(path));
    if (zip_file_add(archive, QFileInfo(path).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive takes over a source only when the add succeeds; after a failure it is still
      // ours to free.
      zip_source_free(source);
      return fail(QStringLiteral("%1 could not be added").arg(path));
    }
  }
  if (zip_close(archive) != 0) return fail(QStringLiteral("The archive could not be written"));
  if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    QFile::remove(temporaryPath);
    return QStringLiteral("The archive could not be moved to %1").arg(archivePath);
  }
  return std::nullopt;
}

}  // namespace qd
