#include "export/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>

#include <algorithm>
#include <cstdio>

namespace qd {

std::optional<QString> writeZipArchive(const std::vector<ZipEntry>& entries, const QString& archivePath) {
  const QFileInfo target(archivePath);
  const QString temporaryPath = target.absoluteDir().filePath(
      QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(temporaryPath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) return QStringLiteral("The archive %1 could not be made (libzip error %2)").arg(archivePath).arg(code);
  auto fail = [&](const QString& what) {
    const QString reason = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_strerror(archive)));
    zip_discard(archive);
    QFile::remove(temporaryPath);
    return reason;
  };
  for (const ZipEntry& entry : entries) {
    const QByteArray name = entry.name.toUtf8();
    if (entry.filePath.isEmpty()) {
      if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
        return fail(QStringLiteral("%1 could not be added").arg(entry.name));
      continue;
    }
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(entry.filePath).constData(), 0, -1);
    if (!source) return fail(QStringLiteral("%1 could not be read").arg(entry.filePath));
    if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      return fail(QStringLiteral("%1 could not be added").arg(entry.filePath));
    }
  }
  if (zip_close(archive) != 0) return fail(QStringLiteral("The archive could not be written"));
  if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    QFile::remove(temporaryPath);
    return QStringLiteral("The archive could not be moved to %1").arg(archivePath);
  }
  return std::nullopt;
}

std::optional<QString> writeFlatZipArchive(const QStringList& filePaths, const QString& archivePath) {
  std::vector<ZipEntry> entries;
  for (const QString& path : filePaths) entries.push_back({QFileInfo(path).fileName(), path});
  return writeZipArchive(entries, archivePath);
}

std::optional<QString> writeFolderZipArchive(const QString& folder, const QString& archivePath) {
  const QDir root(folder);
  if (!root.exists()) return QStringLiteral("The folder %1 does not exist").arg(folder);
  std::vector<ZipEntry> entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    const QString name = root.relativeFilePath(info.filePath());
    if (info.isSymLink()) return QStringLiteral("%1 is a link, which the archive does not take").arg(info.filePath());
    if (info.isDir()) {
      if (QDir(info.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        entries.push_back({name + QLatin1Char('/'), QString()});
    } else {
      entries.push_back({name, info.filePath()});
    }
  }
  // A stable order, whatever the file system lists first.
  std::sort(entries.begin(), entries.end(), [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  return writeZipArchive(entries, archivePath);
}

}  // namespace qd
