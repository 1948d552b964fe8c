/*
 * Carries files between replica folders the way a file sync service might: late, out of order or
 * cut short at first. shareInitialFiles gives the replicas a common start, then each tick queues
 * newly found files and delivers a random part of the queue. flush ends the run by delivering all
 * that is left in full, after which firstDifference can compare the replicas. A path is queued
 * only the first time it is seen, so copies that arrive in a replica are not sent on again.
 */
#include "package_courier.h"

#include "platform/kit/atomic_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qd::synctool {
namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// In place, as a sync client writes: a reader may see the file at any length.
void writeInPlace(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace

// Paths are relative and sorted, so the lists of two replicas can be compared directly. The dot
// rule looks at the file's own name, not at the folders above it.
QStringList packageFiles(const QString& folder) {
  QStringList files;
  const QDir root(folder);
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileName().startsWith(QLatin1Char('.'))) continue;
    files.append(root.relativeFilePath(path));
  }
  files.sort();
  return files;
}

// folders_ takes its size from the member because the parameter has been moved from, so replicas_
// must be declared before folders_.
PackageCourier::PackageCourier(QStringList replicas, CourierFaults faults)
    : replicas_(std::move(replicas)), faults_(faults), folders_(replicas_.size()) {}

void PackageCourier::shareInitialFiles() {
  const QString origin = replicas_.front();
  for (const QString& path : packageFiles(origin)) {
    known_[path] = 0;
    const QByteArray bytes = bytesOf(QDir(origin).filePath(path));
    for (int to = 1; to < replicas_.size(); ++to) writeInPlace(QDir(replicas_[to]).filePath(path), bytes);
  }
}

// With three replicas, a new file in replica 1 is queued twice, for 0 and for 2.
void PackageCourier::note(const QString& path, int from) {
  if (known_.count(path)) return;
  known_[path] = from;
  for (int to = 0; to < replicas_.size(); ++to)
    if (to != from) pending_.push_back({path, from, to});
}

void PackageCourier::changedFiles(int replica, const QString& folder, QStringList& files) {
  struct stat info {};
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0) return;
  // Whole nanoseconds: 2 s and 5 ns become 2000000005. A folder's time moves when entries are
  // added or removed, so an unchanged folder need not be listed again.
  const int64_t modified = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  // This reference is still in use while the recursion below adds entries for subfolders, so the
  // container must keep references valid on insertion.
  FolderState& state = folders_[replica][folder];
  if (state.modified != modified) {
    state.modified = modified;
    const QDir dir(folder);
    state.subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Old files of a changed folder are reported too; note drops the paths it knows.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
      if (!name.startsWith(QLatin1Char('.'))) files << dir.filePath(name);
  }
  // A change deep down leaves the folders above it as they were.
  for (const QString& name : state.subfolders) changedFiles(replica, folder + QLatin1Char('/') + name, files);
}

void PackageCourier::collectNewFiles(bool everything) {
  for (int from = 0; from < replicas_.size(); ++from) {
    // The full listing does not depend on folder times, so it also finds files that those did not
    // reveal.
    if (everything) {
      for (const QString& path : packageFiles(replicas_[from])) note(path, from);
      continue;
    }
    QStringList files;
    changedFiles(from, QDir::cleanPath(replicas_[from]), files);
    const QDir root(replicas_[from]);
    for (const QString& file : files) note(root.relativeFilePath(file), from);
  }
}

void PackageCourier::deliver(Delivery& delivery, bool whole, std::mt19937_64& random) {
  const QByteArray bytes = bytesOf(QDir(replicas_[delivery.from]).filePath(delivery.path));
  const QString target = QDir(replicas_[delivery.to]).filePath(delivery.path);
  // The cut keeps at least one byte and drops at least one: 10 bytes give a length from 1 to 9. A
  // file of one byte or none cannot be cut and is written as it is.
  if (!whole && bytes.size() > 1) {
    writeInPlace(target, bytes.left(static_cast<qsizetype>(1 + random() % (bytes.size() - 1))));
    delivery.shownTorn = true;
    ++torn_;
    return;
  }
  writeInPlace(target, bytes);
}

void PackageCourier::tick(std::mt19937_64& random) {
  collectNewFiles(false);
  // In order, only the oldest delivery of each pair of replicas may move; reordered, any.
  std::map<std::pair<int, int>, bool> pairMoved;
  for (auto it = pending_.begin(); it != pending_.end();) {
    const std::pair<int, int> pair{it->from, it->to};
    const bool first = !pairMoved.count(pair);
    // Marked even if the delivery then stays, so that in order nothing newer overtakes it. With A
    // and B queued from 0 to 1 and C from 0 to 2, A and C may move but B waits.
    pairMoved[pair] = true;
    if ((!faults_.reorder && !first) || random() % 3 != 0) {
      ++it;
      continue;
    }
    const bool torn = faults_.torn && !it->shownTorn && random() % 2 == 0;
    deliver(*it, !torn, random);
    if (!first) ++reordered_;
    // A torn delivery keeps its place in the queue, so that the complete file still follows.
    if (torn) {
      ++it;
    } else {
      it = pending_.erase(it);
    }
  }
}

void PackageCourier::flush() {
  collectNewFiles(true);
  // Never drawn from, as whole deliveries use no random length.
  std::mt19937_64 unused;
  for (Delivery& delivery : pending_) deliver(delivery, true, unused);
  pending_.clear();
}

QString PackageCourier::firstDifference() const {
  const QStringList reference = packageFiles(replicas_.front());
  for (int other = 1; other < replicas_.size(); ++other) {
    const QStringList files = packageFiles(replicas_[other]);
    if (files != reference)
      return QStringLiteral("the file lists of %1 and %2").arg(replicas_.front(), replicas_[other]);
    // The lists are equal here, so each path was found in both replicas and only the contents can
    // differ.
    for (const QString& path : reference)
      if (bytesOf(QDir(replicas_.front()).filePath(path)) != bytesOf(QDir(replicas_[other]).filePath(path)))
        return path;
  }
  return {};
}

}  // namespace qd::synctool
