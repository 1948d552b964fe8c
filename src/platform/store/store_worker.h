#ifndef QUILLDESK_PLATFORM_STORE_STORE_WORKER_H_
#define QUILLDESK_PLATFORM_STORE_STORE_WORKER_H_

// A thread with a connection of its own to a store file, for the upkeep that should not run
// on the saving thread (checkpoints, merging the text indexes). It runs its work after each
// request; requests made while the work runs call for one more run. The thread and its
// connection start with the first request. The destructor waits for the work under way,
// which can ask stopping() to end early.

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace qd {

class StoreWorker {
 public:
  // `work` runs on the thread's connection, opened and set up as the store's own connection
  // syncs (synchronous=NORMAL). Without a connection `unopened` runs once and no work is done.
  StoreWorker(QString path, std::function<void(sqlite3*)> work, std::function<void()> unopened);
  ~StoreWorker();
  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  void request();
  bool stopping();

 private:
  void run();

  const QString path_;
  const std::function<void(sqlite3*)> work_;
  const std::function<void()> unopened_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;  // GUARDED_BY(mutex_)
  bool stopping_ = false;   // GUARDED_BY(mutex_)
  std::thread thread_;      // started by the first request
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_STORE_WORKER_H_
