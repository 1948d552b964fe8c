#include "library/new_library/create_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "foundation/device_id.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/new_library/initial_records.h"
#include "sync/info_file.h"
#include "sync/initial_changes.h"
#include "uikit/localize.h"

namespace qd {

namespace {

// Qt 6.4 answers true also when it could not establish a trash folder: it then moves the item
// into "files" below the working folder (with its note in "info"). Such a move is undone, so
// the item is either in a real trash folder or where it was.
bool moveToTrash(const QString& path) {
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  QString trashed;
  if (!QFile::moveToTrash(path, &trashed)) return false;
  if (QFileInfo(trashed).isAbsolute()) return true;
  const bool restored = QDir().rename(trashed, path);
  const QString name = QFileInfo(trashed).fileName();
  QFile::remove(QStringLiteral("info/%1.trashinfo").arg(name));
  QDir().rmdir(QStringLiteral("files"));
  QDir().rmdir(QStringLiteral("info"));
  if (!restored) {
    LumoLogger::log().error(QStringLiteral("#create %1 was moved to %2 and could not be moved back")
                                .arg(path, QFileInfo(trashed).absoluteFilePath()));
  }
  return false;
}

}  // namespace

std::optional<QString> createLibraryPackage(const QUrl& url, const QString& currency,
                                            const TaxRateMap& taxRates) {
  const QString path = url.toLocalFile();
  if (path.isEmpty()) return localize(QStringLiteral("A library can only be created in a local folder."));
  const QFileInfo existing(path);
  if (existing.exists() || existing.isSymLink()) {
    if (!moveToTrash(path)) {
      LumoLogger::log().warn(QStringLiteral("#create Could not move %1 to the trash").arg(path));
      return localize(QStringLiteral("\"%1\" already exists and could not be moved to the trash. "
                                     "Choose another name or remove it first."))
          .arg(existing.fileName());
    }
  }
  if (!QDir().mkpath(path)) {
    return localize(QStringLiteral("The folder \"%1\" could not be created."))
        .arg(QDir::toNativeSeparators(path));
  }
  const QString workspaceId = qyUUID();
  const QString clientId = qyUUID();  // names the folder of the initial records only
  createInfoFile(infoFileUrl(url), workspaceId, clientId);
  transactionWriteInitalChanges(
      url, workspaceId, clientId,
      {Value(initialSettingsRecord(currency, taxRates)), Value(initialLocalRecord(currentDeviceId()))});
  if (!readInfoFile(url)) {
    return localize(QStringLiteral("The library \"%1\" could not be written.")).arg(existing.fileName());
  }
  return std::nullopt;
}

}  // namespace qd
