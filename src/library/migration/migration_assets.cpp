#include "library/migration/migration_assets.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <unistd.h>

#include "foundation/uid.h"
#include "platform/kit/file_types.h"
#include "platform/kit/uniform_types.h"
#include "sync/asset_url.h"

namespace qd {

namespace {

// The uid names a file in "Documents"; one that would reach out of that folder names none.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// A file stored without type identifier was plain data; one of an identifier the table does
// not know is typed by its extension, so the conversion goes on either way.
QString assetMimeType(const std::optional<QString>& uti, const QString& extension) {
  if (!uti) return kDefaultMimeType;
  if (std::optional<QString> mime = mimeForUTI(*uti)) return *mime;
  if (!extension.isEmpty()) {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isDefault()) return type.name();
  }
  return kDefaultMimeType;
}

// A copy that never replaces a file and is on disk before the transaction file names it.
// (QFile::copy goes through a temporary file per copy, which costs more than the copy
// itself when a library has thousands of files.)
bool copyFile(const QString& source, const QString& destination, QString* error) {
  constexpr qint64 kChunk = 1 << 20;
  QFile in(source);
  QFile out(destination);
  if (!in.open(QIODevice::ReadOnly)) {
    *error = in.errorString();
    return false;
  }
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    *error = out.errorString();
    return false;
  }
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      *error = in.errorString();
      return false;
    }
    if (out.write(chunk) != chunk.size()) {
      *error = out.errorString();
      return false;
    }
  }
  if (!out.flush() || ::fdatasync(out.handle()) != 0) {
    *error = out.errorString();
    return false;
  }
  return true;
}

}  // namespace

MigrationAssetCopier::MigrationAssetCopier(const QString& oldPackage, const QUrl& assetsFolder,
                                           const QString& clientId)
    : documents_(QDir(oldPackage).filePath(kOldDocumentsFolderName)), assetsFolder_(assetsFolder), clientId_(clientId) {}

std::optional<Value> MigrationAssetCopier::copy(const OldRecord* storage, QString* error) {
  if (!storage) return Value::null();
  const QString uid = (*storage)[QStringLiteral("uid")].toString();
  const QString source = documents_.filePath(uid);
  if (!isPlainFileName(uid) || !vxIsFile(source)) return Value::null();

  const QUrl destination = numberedFolderURL(assetsFolder_, nextIndex_, false, QStringLiteral(".dat"));
  QString reason;
  if (!copyFile(source, destination.toLocalFile(), &reason)) {
    *error = QStringLiteral("The file %1 could not be copied to %2: %3").arg(source, destination.toLocalFile(), reason);
    return std::nullopt;
  }
  const QString extension = (*storage)[QStringLiteral("extension")].toString();
  AssetInfo info;
  info.clientId = clientId_;
  info.index = nextIndex_++;
  // The copy's own length: the old record's size may be missing or stale.
  info.size = QFileInfo(destination.toLocalFile()).size();
  const Value& uti = (*storage)[QStringLiteral("uti")];
  info.type = assetMimeType(uti.isString() ? std::optional<QString>(uti.toString()) : std::nullopt, extension);
  info.checksum = assetChecksum(destination);
  info.name = QStringLiteral("file.") + (extension.isEmpty() ? QStringLiteral("bin") : extension);
  return Value(assetUrlFromAssetInfo(info));
}

}  // namespace qd
