// ZIP archives of files, written under a temporary name beside the target and renamed over
// it once complete, so a failure leaves no archive.

#ifndef QUILLDESK_EXPORT_ZIP_ARCHIVE_H_
#define QUILLDESK_EXPORT_ZIP_ARCHIVE_H_

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qd {

struct ZipEntry {
  QString name;      // inside the archive, "/"-separated; a folder's ends in "/"
  QString filePath;  // empty for a folder
};

// Nothing on success, else the reason.
std::optional<QString> writeZipArchive(const std::vector<ZipEntry>& entries, const QString& archivePath);
// Each file goes in under its own file name.
std::optional<QString> writeFlatZipArchive(const QStringList& filePaths, const QString& archivePath);
// Everything inside folder, named relative to it (no entry for the folder itself); folders
// get entries of their own only when empty, so an unpacked archive equals the folder.
std::optional<QString> writeFolderZipArchive(const QString& folder, const QString& archivePath);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_ZIP_ARCHIVE_H_
