/*
 * Builds a new library on disk in a fixed order: clear the place, make the folder, write the info
 * file, write the first transaction, then read the info file back. Both writes share one workspace
 * id and one client id. Failures come back as localised text.
 */
#include "library/new_library/create_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/device_id.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/new_library/initial_records.h"
#include "platform/kit/trash.h"
#include "sync/info_file.h"
#include "sync/initial_changes.h"
#include "uikit/localize.h"

namespace qd {

std::optional<QString> createLibraryPackage(const QUrl& url, const QString& currency,
                                            const TaxRateMap& taxRates) {
  // Empty for a URL that is not a local file.
  const QString path = url.toLocalFile();
  if (path.isEmpty()) return localize(QStringLiteral("A library can only be created in a local folder."));
  const QFileInfo existing(path);
  // exists() follows links and is false for a dangling one, so the link itself is tested too.
  if (existing.exists() || existing.isSymLink()) {
    if (!moveItemToTrash(path)) {
      LumoLogger::log().warn(QStringLiteral("#create Could not move %1 to the trash").arg(path));
      return localize(QStringLiteral("\"%1\" already exists and could not be moved to the trash. "
                                     "Choose another name or remove it first."))
          .arg(existing.fileName());
    }
  }
  // mkpath also succeeds on an existing folder, so the old item must be gone by now or the new
  // files would mix with its contents.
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
  // The calls above return nothing that is checked here; a readable info file is what counts as
  // success.
  if (!readInfoFile(url)) {
    return localize(QStringLiteral("The library \"%1\" could not be written.")).arg(existing.fileName());
  }
  return std::nullopt;
}

}  // namespace qd
