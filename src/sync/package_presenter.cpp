/*
 * Turns directory events into sync requests by comparing each watched folder's entry names with
 * those remembered from the last look. The constructor records the whole watched tree; after that
 * every event lists its folder again, drops what vanished, and passes new entries on to be
 * classified and reported to the observer. The remembered names and the watcher's paths change
 * together, so a folder is forgotten in both.
 */
#include "sync/package_presenter.h"

#include "foundation/logger.h"
#include "sync/sync_data_observer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace qd {
namespace {

QSet<QString> entryNames(const QString& folder) {
  const QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  return QSet<QString>(names.begin(), names.end());
}

QStringList sorted(const QSet<QString>& names) {
  QStringList list(names.begin(), names.end());
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace

PackagePresenter::PackagePresenter(SyncDataObserverCRDT& observer)
    : observer_(observer), folders_(PackageFolders::of(observer)) {
  // The watcher is also the context object, so the connection ends with it and the lambda cannot
  // run on a destroyed presenter.
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                   [this](const QString& folder) { folderChanged(folder); });
  watchTree(folders_.package);
}

QUrl PackagePresenter::presentedItemURL() const { return observer_.libraryUrl(); }

void PackagePresenter::folderChanged(const QString& folder) {
  if (!QFileInfo(folder).isDir()) {
    if (folder == folders_.package)
      LumoLogger::log().info(QStringLiteral("#sync presentedItemDidMove: Moved away from ") +
                             presentedItemURL().toString());
    forget(folder);
    return;
  }
  const QSet<QString> before = entries_.value(folder);
  const QSet<QString> now = entryNames(folder);
  entries_.insert(folder, now);
  // With a and b before and b and c now, c appeared and a vanished. A renamed entry therefore
  // counts as both.
  const QSet<QString> appeared = now - before;
  const QSet<QString> vanished = before - now;
  // A vanished folder has to leave entries_, or watchTree would take a later folder of the same
  // name for one already watched and skip it.
  for (const QString& name : vanished) forget(folder + QLatin1Char('/') + name);
  if (appeared.isEmpty() && vanished.isEmpty()) {
    // Same names: an entry was replaced in place (a rename over it) or its attributes changed.
    report(folder, classifyPackageChange(folders_, folder, false));
    return;
  }
  // A set has no fixed order; sorting keeps the order of reports and log lines the same from run
  // to run.
  for (const QString& name : sorted(appeared)) itemAppeared(folder + QLatin1Char('/') + name);
}

void PackagePresenter::itemAppeared(const QString& path) {
  if (!QFileInfo(path).isDir()) {
    report(path, classifyPackageChange(folders_, path, true));
    return;
  }
  // Watching comes before the scan below. The other way round, a file arriving between the two
  // would already be in the remembered names without having been reported, and no later comparison
  // would find it new.
  if (isWatchedFolder(folders_, path)) watchTree(path);
  // A folder means nothing by itself, what it brings does: the first file below it that
  // asks for a run stands for all (one run reads them all). This device's own folders,
  // made by its first write, bring nothing.
  QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    const PackageChange change = classifyPackageChange(folders_, file, true);
    if (change != PackageChange::none) {
      report(file, change);
      return;
    }
  }
}

void PackagePresenter::report(const QString& path, PackageChange change) {
  const LumoLogger& log = LumoLogger::log();
  const QUrl url = QUrl::fromLocalFile(path);
  switch (change) {
    case PackageChange::none:
      return;
    case PackageChange::otherTransactions:
      log.info(QStringLiteral("#sync presentedItem: File or subdirectory changed at URL: ") + url.toString());
      observer_.triggerLazySync(std::nullopt);
      return;
    case PackageChange::appeared:
      log.info(QStringLiteral("#sync presentedSubitemDidAppear: Appeared at ") + url.toString());
      observer_.triggerLazySync(url);
      return;
    case PackageChange::packageChanged:
      log.info(QStringLiteral("#sync presentedItemDidChange: Item changed"));
      observer_.triggerLazySync(std::nullopt);
      return;
  }
}

void PackagePresenter::watchTree(const QString& folder) {
  // Listing a known folder again would overwrite its remembered names, and entries whose event is
  // still pending would no longer count as new.
  if (entries_.contains(folder) || !QFileInfo(folder).isDir()) return;
  // Watching before listing: what arrives in between is reported as an event.
  if (!watcher_.addPath(folder) && !refusedWatchLogged_) {
    refusedWatchLogged_ = true;
    LumoLogger::log().warn(
        QStringLiteral("#sync cannot watch ") + folder +
        QStringLiteral(" (the system's limit of inotify watches, fs.inotify.max_user_watches, may "
                       "be reached); changes there are found by the periodic sync"));
  }
  const QSet<QString> names = entryNames(folder);
  entries_.insert(folder, names);
  for (const QString& name : names) {
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo(path).isDir() && isWatchedFolder(folders_, path)) watchTree(path);
  }
}

void PackagePresenter::forget(const QString& path) {
  if (!entries_.contains(path)) return;  // not a watched folder
  // The slash keeps siblings apart: forgetting transactions/A drops transactions/A/x but leaves
  // transactions/AB.
  const QString below = path + QLatin1Char('/');
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it.key() == path || it.key().startsWith(below)) {
      watcher_.removePath(it.key());
      // erase returns the next position; the key is gone afterwards, so the watch is removed
      // first.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qd
