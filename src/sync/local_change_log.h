// LocalChangeLog: writes this device's transaction files and owns its status.
//
// Every queued change list becomes the file of the next index in this device's folder, and
// only once that file is durable does the status count it; so the status on disk never
// names a file another device would find missing, and the indexes have no gaps. A write that
// fails stays pending, in order, and is tried again at the same index with the next list or
// the next drain. An own file that already exists (left by a run that died before its status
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
  // Queues another try of the files that could not be written yet.
  void retryPending();
  // Blocks until all queued work has run, trying pending files once more. Not on the queue.
  void drain();

  // The status as last changed on the queue.
  SyncStatus status() const;
  // Files that could not be written yet.
  size_t pendingCount() const;

 private:
  void writePending();
  int64_t firstFreeIndex(int64_t from) const;
  void removeKilledWrites(int64_t next) const;
  QUrl fileUrl(int64_t index) const;

  const LocalChangeLogLocation location_;
  SerialQueue& queue_;
  mutable std::mutex mutex_;
  SyncStatus status_;               // changed on the queue only; read under mutex_
  std::deque<QByteArray> pending_;  // guarded by mutex_
  WrittenHandler written_;          // set before the first append
};

}  // namespace qd

#endif  // QUILLDESK_SYNC_LOCAL_CHANGE_LOG_H_
