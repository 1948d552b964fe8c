// PackagePresenter: watches an open library's package for the files other processes put
// there (a folder-sync client delivering other devices' transaction files and assets) and
// asks the library's sync observer for a debounced run (triggerLazySync) when they arrive.
//
// Watched (inotify, through QFileSystemWatcher): the package folder, transactions/ and
// every folder below it except this device's own, and assets/; folders are added as they
// appear. A new file in another device's transaction folder, or a file replaced there, asks
// for a run; so does a new file elsewhere, which the observer's own folder test then judges.
// A new folder counts by the files it brings. This device's own folders are not watched:
// what appears there it wrote itself.
// Removals ask for nothing. When the system refuses a watch (its limit of inotify watches),
// that is logged once and the folder is left to the library's periodic sync.
//
// Main thread only: made by addObservers, dropped by removeObservers; events arrive from the
// main event loop.

#ifndef QUILLDESK_SYNC_PACKAGE_PRESENTER_H_
#define QUILLDESK_SYNC_PACKAGE_PRESENTER_H_

#include "sync/package_paths.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qd {

class SyncDataObserverCRDT;

class PackagePresenter {
 public:
  // Starts watching the observer's package; the observer outlives the presenter.
  explicit PackagePresenter(SyncDataObserverCRDT& observer);
  PackagePresenter(const PackagePresenter&) = delete;
  PackagePresenter& operator=(const PackagePresenter&) = delete;

  // The package folder.
  QUrl presentedItemURL() const;
  // The folders watched now.
  QStringList watchedFolders() const { return watcher_.directories(); }

 private:
  void folderChanged(const QString& folder);
  void itemAppeared(const QString& path);
  void report(const QString& path, PackageChange change);
  // Watches folder and the folders below it that are watched, remembering their entries.
  void watchTree(const QString& folder);
  void forget(const QString& path);

  SyncDataObserverCRDT& observer_;
  const PackageFolders folders_;
  QFileSystemWatcher watcher_;
  QHash<QString, QSet<QString>> entries_;  // entry names of each watched folder
  bool refusedWatchLogged_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_SYNC_PACKAGE_PRESENTER_H_
