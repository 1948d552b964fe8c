#include "sync/local_change_log.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/kit/atomic_file.h"
#include "sync/coordinated_file.h"
#include "sync/local_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace qd {

LocalChangeLog::LocalChangeLog(LocalChangeLogLocation location, SyncStatus status, SerialQueue& queue)
    : location_(std::move(location)),
      queue_(queue),
      status_(std::move(status)),
      pendingFolder_(QFileInfo(location_.statusFileUrl.toLocalFile()).absolutePath() + QLatin1Char('/') +
                     kPendingFolderName) {
  loadKept();
  storedIndex_ = status_.localIndex;
  const int64_t next = firstFreeIndex(status_.localIndex);
  unstored_ = {status_.localIndex, next};
  if (next != status_.localIndex) {
    LumoLogger::log().warn(
        QStringLiteral("#sync own transaction files found past the status, next index %1 not %2")
            .arg(next)
            .arg(status_.localIndex));
    status_.localIndex = next;
  }
  removeKilledWrites(next);
}

// A write killed between its temporary file and the rename leaves the temporary file in the
// folder of the index it wrote, the next one or the one before; another device would sync
// it for nothing.
void LocalChangeLog::removeKilledWrites(int64_t next) const {
  QSet<QString> folders;
  for (int64_t index : {next - 1, next}) {
    if (index >= 0) folders.insert(QFileInfo(fileUrl(index).toLocalFile()).absolutePath());
  }
  for (const QString& folder : folders) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden)) {
      LumoLogger::log().info(QStringLiteral("#sync removing an interrupted write: ") + dir.filePath(name));
      dir.remove(name);
    }
  }
}

QString LocalChangeLog::pendingPath(int64_t number) const {
  return pendingFolder_ + QStringLiteral("/%1.dat").arg(number, 12, 10, QLatin1Char('0'));
}

// Files an earlier opening could not write go first, in the order they were made.
void LocalChangeLog::loadKept() {
  const QStringList names = QDir(pendingFolder_).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    bool numbered = false;
    const int64_t number = QFileInfo(name).completeBaseName().toLongLong(&numbered);
    const std::optional<QByteArray> bytes = numbered ? readWholeFile(pendingPath(number)) : std::nullopt;
    if (!bytes) continue;
    pending_.push_back(Pending{*bytes, number, true});
    keptAtOpening_.push_back(*bytes);
    nextPendingNumber_ = std::max(nextPendingNumber_, number + 1);
  }
  if (!pending_.empty())
    LumoLogger::log().warn(QStringLiteral("#sync %1 transaction files of an earlier opening wait to be written")
                               .arg(pending_.size()));
}

void LocalChangeLog::keep(Pending& pending) const {
  if (pending.kept) return;
  QString error;
  pending.kept = QDir().mkpath(pendingFolder_) && writeFileAtomically(pendingPath(pending.number), pending.bytes, &error);
  if (!pending.kept)
    LumoLogger::log().error(QStringLiteral("#sync transaction could not be kept in ") + pendingFolder_ +
                            QStringLiteral(": ") + error);
}

void LocalChangeLog::setWrittenHandler(WrittenHandler handler) { written_ = std::move(handler); }

QUrl LocalChangeLog::fileUrl(int64_t index) const {
  return numberedFolderURL(location_.localChangesFolderUrl, index, true, location_.extForStorage);
}

int64_t LocalChangeLog::firstFreeIndex(int64_t from) const {
  int64_t index = from;
  while (QFileInfo::exists(fileUrl(index).toLocalFile())) ++index;
  return index;
}

void LocalChangeLog::append(QByteArray transaction) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(Pending{std::move(transaction), nextPendingNumber_++, false});
  }
  queue_.async([this] { writePending(); });
}

// Writes the pending files in order and stops at the first that fails, so a later list
// never takes the index of an earlier one.
void LocalChangeLog::writePending() {
  for (;;) {
    Pending front;
    int64_t index = 0;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return;
      front = pending_.front();
      index = status_.localIndex;
    }
    const QByteArray& bytes = front.bytes;
    // Only this queue writes here while the library is open (its local storage is locked),
    // so a file in the way was written by an earlier opening whose status did not count it.
    const int64_t free = firstFreeIndex(index);
    if (free != index) {
      LumoLogger::log().warn(
          QStringLiteral("#sync transaction file exists already, skipping index %1").arg(index));
      index = free;
    }
    if (!qyWriteData(bytes, fileUrl(index))) {
      LumoLogger::log().warn(QStringLiteral("#sync transaction %1 stays pending").arg(index));
      // Every file waiting behind it too: each lives only in memory until kept.
      std::lock_guard lock(mutex_);
      for (Pending& pending : pending_) keep(pending);
      return;
    }
    if (written_) written_(index, bytes);
    if (front.kept) QFile::remove(pendingPath(front.number));
    std::lock_guard lock(mutex_);
    pending_.pop_front();
    status_.localIndex = index + 1;
  }
}

void LocalChangeLog::writeStatus() {
  SyncStatus snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot = status_;
    snapshot.localIndex = storedIndex_;
  }
  writeSyncStatus(location_.statusFileUrl, snapshot);
}

void LocalChangeLog::changeStatus(std::function<void(SyncStatus&)> change) {
  queue_.async([this, change = std::move(change)] {
    {
      std::lock_guard lock(mutex_);
      change(status_);
    }
    writeStatus();
  });
}

void LocalChangeLog::markStored() {
  queue_.async([this] {
    {
      std::lock_guard lock(mutex_);
      if (storedIndex_ == status_.localIndex) return;
      storedIndex_ = status_.localIndex;
    }
    writeStatus();
  });
}

void LocalChangeLog::retryPending() {
  if (pendingCount()) queue_.async([this] { writePending(); });
}

void LocalChangeLog::drain() {
  queue_.sync([this] { writePending(); });
  if (const size_t left = pendingCount()) {
    LumoLogger::log().error(QStringLiteral("#sync %1 transaction files could not be written").arg(left));
  }
}

SyncStatus LocalChangeLog::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

size_t LocalChangeLog::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace qd
