/*
 * Decides what a path inside an open library's package means for sync by comparing path strings
 * alone. The folders are taken once from the observer, and both questions clean the incoming path
 * the same way first, so the file system is not asked and a path that no longer exists can still
 * be judged.
 */
#include "sync/package_paths.h"

#include "sync/sync_data_observer.h"

#include <QDir>

namespace qd {
namespace {

QString cleanFolderPath(const QUrl& folder) { return QDir::cleanPath(folder.toLocalFile()); }

// The folder itself or anything below it; never a sibling whose name merely begins alike.
bool within(const QString& path, const QString& folder) {
  return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

PackageFolders PackageFolders::of(const SyncDataObserverCRDT& observer) {
  return PackageFolders{
      cleanFolderPath(observer.libraryUrl()), cleanFolderPath(observer.transactionsFolderUrl()),
      cleanFolderPath(observer.localChangesFolderUrl()), cleanFolderPath(observer.filesFolderUrl()),
      cleanFolderPath(observer.localFilesFolderUrl())};
}

PackageChange classifyPackageChange(const PackageFolders& folders, const QString& path, bool appeared) {
  const QString clean = QDir::cleanPath(path);
  if (!within(clean, folders.package)) return PackageChange::none;
  // This must come before the test for transactions, which contains this device's folder: with own
  // id A, transactions/A/3 gives none and transactions/B/3 gives otherTransactions.
  if (within(clean, folders.ownTransactions) || within(clean, folders.ownAssets)) return PackageChange::none;
  if (within(clean, folders.transactions)) return PackageChange::otherTransactions;
  if (appeared) return PackageChange::appeared;
  return clean == folders.package ? PackageChange::packageChanged : PackageChange::none;
}

bool isWatchedFolder(const PackageFolders& folders, const QString& path) {
  const QString clean = QDir::cleanPath(path);
  return clean == folders.package || (within(clean, folders.assets) && !within(clean, folders.ownAssets)) ||
         (within(clean, folders.transactions) && !within(clean, folders.ownTransactions));
}

}  // namespace qd
