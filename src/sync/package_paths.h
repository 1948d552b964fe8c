// What a change inside an open library's package means for sync, by where it happened:
// other devices' transaction files ask for a sync run, this device's own folders are its
// own writes and ask for nothing.
//
// Thread-safe: plain values and pure functions.

#ifndef QUILLDESK_SYNC_PACKAGE_PATHS_H_
#define QUILLDESK_SYNC_PACKAGE_PATHS_H_

#include <QString>

namespace qd {

class SyncDataObserverCRDT;

// Clean absolute paths, without a trailing "/".
struct PackageFolders {
  QString package;
  QString transactions;
  QString ownTransactions;  // transactions/<this device's client id>
  QString assets;
  QString ownAssets;  // assets/<this device's client id>

  static PackageFolders of(const SyncDataObserverCRDT& observer);
};

enum class PackageChange {
  none,               // outside the package, or this device's own files
  otherTransactions,  // in transactions/ outside this device's folder (the folder itself included)
  appeared,           // an item new elsewhere in the package
  packageChanged,     // the package folder's own entries changed in place
};

// A change of the item at path: appeared tells a new item from one changed in place.
PackageChange classifyPackageChange(const PackageFolders& folders, const QString& path, bool appeared);

// Folders watched for changes: the package, and transactions/ and assets/ with everything
// below them but this device's own folders.
bool isWatchedFolder(const PackageFolders& folders, const QString& path);

}  // namespace qd

#endif  // QUILLDESK_SYNC_PACKAGE_PATHS_H_
