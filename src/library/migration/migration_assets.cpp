#include "library/migration/migration_assets.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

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
  QFile file(source);
  if (!file.copy(destination.toLocalFile())) {
    *error = QStringLiteral("The file %1 could not be copied to %2: %3")
                 .arg(source, destination.toLocalFile(), file.errorString());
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
