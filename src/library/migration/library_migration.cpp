/*
 * Converts an old library in three stages: check the destination, read the whole old store into
 * memory, then write the new package. The writing stage makes the info file first, copies the
 * settings and the documents' files, and ends with the one transaction file that refers to those
 * copies. Failures travel upwards as message texts, with an empty optional meaning success. The
 * outermost function logs the message and removes a partly written package.
 */
#include "library/migration/library_migration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/migration/migration_assets.h"
#include "library/migration/migration_change_records.h"
#include "library/migration/old_library_contents.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/dates.h"
#include "platform/kit/file_moves.h"
#include "platform/kit/files.h"
#include "sync/info_file.h"
#include "sync/transaction.h"

namespace qd {

namespace {

const QString kSettingsFileName = QStringLiteral("Settings.plist");

// The path with links resolved, also for a path whose last parts do not exist yet.
QString resolvedPath(const QString& path) {
  QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
  QStringList missing;
  // Climbs to the nearest existing ancestor, since only an existing path can have its links
  // resolved. For "/lib/new/pkg", where "/lib" links to "/data" and "new" does not exist, missing
  // becomes "new", "pkg" and the result is "/data/new/pkg". Prepending keeps the parts in path
  // order.
  while (!info.exists() && !info.isRoot() && !info.fileName().isEmpty()) {
    missing.prepend(info.fileName());
    info = QFileInfo(info.absolutePath());
  }
  // canonicalFilePath returns an empty string for a path that does not exist, hence the fallback.
  QString resolved = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
  for (const QString& part : missing) resolved = QDir(resolved).filePath(part);
  return QDir::cleanPath(resolved);
}

// A folder counts as containing itself. The slash is added before comparing so that "/a/lib" does
// not contain "/a/lib2"; the root already ends in one, and "//" would match no normal path.
bool contains(const QString& folder, const QString& path) {
  return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool isEmptyFolderOrNothing(const QString& path) {
  const QFileInfo info(path);
  // exists() follows links and is false for a broken one, so the link test is needed to see that
  // something is there. A link to an empty folder is refused below too, and hidden entries make a
  // folder count as filled.
  if (!info.exists() && !info.isSymLink()) return true;
  return info.isDir() && !info.isSymLink() && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Writes the new package; on failure the caller removes it.
std::optional<QString> writePackage(const QString& oldPackage, const QUrl& toUrl, const OldLibraryContents& contents) {
  const QString workspaceId = qyUUID();
  const QString clientId = qyUUID();
  const QUrl infoUrl = infoFileUrl(toUrl);
  createInfoFile(infoUrl, workspaceId, clientId);
  // Reading the file back is how a failed write is noticed here, as the call above yields no
  // result that is looked at.
  if (!readInfoFile(infoUrl)) return QStringLiteral("The info file %1 could not be written").arg(infoUrl.toLocalFile());

  const QDir from(oldPackage);
  const QDir to(toUrl.toLocalFile());
  // An old library without a settings file is converted all the same; only a failed copy stops the
  // conversion.
  if (QFileInfo::exists(from.filePath(kSettingsFileName)) &&
      !QFile::copy(from.filePath(kSettingsFileName), to.filePath(kSettingsFileName)))
    return QStringLiteral("The settings file %1 could not be copied").arg(from.filePath(kSettingsFileName));

  const QString transactions = to.filePath(kTransactionsFolderName + QLatin1Char('/') + clientId);
  const QString assets = to.filePath(kAssetsFolderName + QLatin1Char('/') + clientId);
  if (!makeDirs(transactions) || !makeDirs(assets))
    return QStringLiteral("The folders of %1 could not be made").arg(to.path());

  ValueArray changes;
  for (const OldRecord& category : contents.categories) changes.emplace_back(categoryChangeRecord(category));
  for (const OldRecord& sender : contents.senders) changes.emplace_back(contactChangeRecord(sender));
  MigrationAssetCopier copier(oldPackage, QUrl::fromLocalFile(assets + QLatin1Char('/')), clientId);
  QString error;
  for (const OldRecord& document : contents.documents) {
    MigratedAssets copied;
    // The stored file before the file as received: their indexes follow in that order.
    std::optional<Value> asset = copier.copy(contents.storage(document, QStringLiteral("documentFile")), &error);
    // An empty optional means the copy failed, while a null value means there was no file to copy.
    // After a failed first copy the second is not tried, so the test below covers both and error
    // still holds the first reason. If the first document has both files they become assets 0 and
    // 1; a second document with only a received file then takes 2.
    std::optional<Value> original =
        asset ? copier.copy(contents.storage(document, QStringLiteral("originalFile")), &error) : std::nullopt;
    if (!original) return error;
    copied.asset = std::move(*asset);
    copied.assetOriginal = std::move(*original);
    changes.emplace_back(documentChangeRecord(document, contents, copied));
  }
  for (const OldRecord& tag : contents.tags) changes.emplace_back(tagChangeRecord(tag));

  // Written last, as file 0 of the new client, so every asset it names has already been copied.
  const QUrl transaction =
      numberedFolderURL(QUrl::fromLocalFile(transactions + QLatin1Char('/')), 0, false, QStringLiteral(".dat"));
  const QByteArray bytes = encodeTransaction(changes, Clock::now().toSecsSinceEpoch());
  if (!writeFileAtomically(transaction.toLocalFile(), bytes, &error))
    return QStringLiteral("Error writing changes: %1").arg(error);
  return std::nullopt;
}

}  // namespace

std::optional<QString> migrationDestinationProblem(const QUrl& fromUrl, const QUrl& toUrl) {
  const QString from = resolvedPath(fromUrl.toLocalFile());
  const QString to = resolvedPath(toUrl.toLocalFile());
  // Equal paths count as contained, so choosing the old package itself as the destination is
  // reported by this first test.
  if (contains(from, to)) return QStringLiteral("The new library cannot be placed in the old library %1").arg(from);
  if (contains(to, from)) return QStringLiteral("The new library cannot take the place of a folder holding the old library %1").arg(from);
  return std::nullopt;
}

std::optional<QString> migrateLibraryToNG(const QUrl& fromUrl, const QUrl& toUrl) {
  const LumoLogger& log = LumoLogger::log();
  // Logs the message and passes it on, so each failing step below can return in one statement.
  const auto failed = [&log](const QString& message) -> std::optional<QString> {
    log.error(QStringLiteral("#migration ") + message);
    return message;
  };
  if (std::optional<QString> problem = migrationDestinationProblem(fromUrl, toUrl)) return failed(*problem);
  const QString newPackage = toUrl.toLocalFile();
  if (!isEmptyFolderOrNothing(newPackage)) return failed(QStringLiteral("Something is already at %1").arg(newPackage));

  const QString oldPackage = fromUrl.toLocalFile();
  QString error;
  const std::unique_ptr<OldLibraryStore> store =
      openOldLibraryStore(QUrl::fromLocalFile(QDir(oldPackage).filePath(kOldStoreFileName)), &error);
  if (!store) return failed(error);
  // The old contents are complete in memory before the first folder is made, so an unreadable
  // store leaves the destination untouched.
  const std::optional<OldLibraryContents> contents = readOldLibraryContents(*store, &error);
  if (!contents) return failed(error);

  if (!makeDirs(newPackage)) return failed(QStringLiteral("The folder %1 could not be made").arg(newPackage));
  if (std::optional<QString> writeError = writePackage(oldPackage, QUrl::fromLocalFile(newPackage + QLatin1Char('/')), *contents)) {
    // Removes the destination folder itself, even if it was there before as an empty folder.
    vxRemoveFile(newPackage);
    return failed(*writeError);
  }
  log.info(QStringLiteral("#migration %1 converted into %2: %3 documents")
               .arg(oldPackage, newPackage)
               .arg(contents->documents.size()));
  return std::nullopt;
}

}  // namespace qd
