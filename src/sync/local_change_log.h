// LocalChangeLog: writes this device's transaction files and owns its status.
//
// Every queued change list becomes the file of the next index in this device's folder. The
// status on disk counts a file only once the local store holds its changes too (markStored
// after a save of the store): so it never names a file another device would find missing,
// and the files past it after a crash are those whose changes the store may have lost,
// which the observer applies to the store again when it starts (unstoredRange). A write that
// fails stays pending, in order, and is tried again at the same index with the next list or
// the next drain; until it is written, its bytes are kept in the "pending" folder beside the
// status (this device's local storage), so a package that refuses writes (read-only, disk
// full) loses nothing at close: the next opening writes them first. An own file that already exists (left by a run that died before its status
// was written) is never overwritten: at construction the next index moves past the files on
// disk.
//
// The status has one owner, the write queue: every change of it (the indexes of this device,
// how far other devices' logs were applied) is queued there and written in order, so the
// main thread and the sync queue never race on it.
//
// Thread-safe. Writes run on the given serial queue, which must outlive the log; drain()
// before the log goes.

#ifndef QUILLDESK_SYNC_LOCAL_CHANGE_LOG_H_
#define QUILLDESK_SYNC_LOCAL_CHANGE_LOG_H_

#include "platform/kit/serial_queue.h"
#include "sync/sync_status.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace qd {

struct LocalChangeLogLocation {
  QUrl localChangesFolderUrl;  // <package>/transactions/<client id>/
  QUrl statusFileUrl;
  QString extForStorage;
};

class LocalChangeLog {
 public:
  // Told on the write queue of each file once it is durable, before the status counting it.
  using WrittenHandler = std::function<void(int64_t index, const QByteArray& bytes)>;

  // Looks for files at and past status.localIndex (on the calling thread) and moves the
  // next index past them, logged; removes the temporary files of writes a crash cut short.
  LocalChangeLog(LocalChangeLogLocation location, SyncStatus status, SerialQueue& queue);
  LocalChangeLog(const LocalChangeLog&) = delete;
  LocalChangeLog& operator=(const LocalChangeLog&) = delete;

  void setWrittenHandler(WrittenHandler handler);

  // Queues the bytes of one transaction file as the next file of this device.
  void append(QByteArray transaction);
  // Queues a change of the status; the status is written after it.
  void changeStatus(std::function<void(SyncStatus&)> change);
  // Queues the note that the local store holds every file written so far; the status counts
  // them from then on.
  void markStored();
  // The indexes [first, last) of own files found past the status at construction.
  std::pair<int64_t, int64_t> unstoredRange() const { return unstored_; }
  // Queues another try of the files that could not be written yet.
  void retryPending();
  // Blocks until all queued work has run, trying pending files once more. Not on the queue.
  void drain();

  // The status as last changed on the queue, localIndex the next index to write.
  SyncStatus status() const;
  // Files that could not be written yet.
  size_t pendingCount() const;
  // The files an earlier opening kept unwritten, as found at construction: a crash may have
  // come before the store saved what they hold.
  const std::vector<QByteArray>& keptAtOpening() const { return keptAtOpening_; }

 private:
  void writePending();
  // Writes the status, counting the files the store holds; on the queue.
  void writeStatus();
  int64_t firstFreeIndex(int64_t from) const;
  void removeKilledWrites(int64_t next) const;
  QUrl fileUrl(int64_t index) const;

  const LocalChangeLogLocation location_;
  SerialQueue& queue_;
  mutable std::mutex mutex_;
  SyncStatus status_;               // changed on the queue only; read under mutex_
  int64_t storedIndex_ = 0;         // own files the store holds; guarded by mutex_
  std::pair<int64_t, int64_t> unstored_;  // set at construction
  struct Pending {
    QByteArray bytes;
    int64_t number = 0;  // its file's name in the pending folder
    bool kept = false;   // that file exists
  };
  // Keeps the file durably in the pending folder (once); on the queue, under mutex_.
  void keep(Pending& pending) const;
  QString pendingPath(int64_t number) const;
  void loadKept();

  const QString pendingFolder_;
  std::vector<QByteArray> keptAtOpening_;  // set at construction
  std::deque<Pending> pending_;  // guarded by mutex_
  int64_t nextPendingNumber_ = 0;  // guarded by mutex_
  WrittenHandler written_;          // set before the first append
};

}  // namespace qd

#endif  // QUILLDESK_SYNC_LOCAL_CHANGE_LOG_H_
