// A flat ZIP archive of files, written under a temporary name beside the target and renamed
// over it once complete, so a failure leaves no archive.

#ifndef QUILLDESK_EXPORT_ZIP_ARCHIVE_H_
#define QUILLDESK_EXPORT_ZIP_ARCHIVE_H_

#include <QString>
#include <QStringList>

#include <optional>

namespace qd {

// Each file goes in under its own file name. Nothing on success, else the reason.
std::optional<QString> writeFlatZipArchive(const QStringList& filePaths, const QString& archivePath);

}  // namespace qd

#endif  // QUILLDESK_EXPORT_ZIP_ARCHIVE_H_
