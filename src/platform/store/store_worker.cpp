/*
 * Runs the given work on a thread that sleeps on a condition variable until request() or the
 * destructor sets a flag and wakes it. Both flags are guarded by mutex_, which run() releases
 * during the work, so request() and stopping() need not wait for it to finish.
 */
#include "platform/store/store_worker.h"

#include <sqlite3.h>

namespace qd {

StoreWorker::StoreWorker(QString path, std::function<void(sqlite3*)> work, std::function<void()> unopened)
    : path_(std::move(path)), work_(std::move(work)), unopened_(std::move(unopened)) {}

StoreWorker::~StoreWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void StoreWorker::request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
    if (!thread_.joinable()) thread_ = std::thread(&StoreWorker::run, this);
  }
  wake_.notify_one();
}

bool StoreWorker::stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void StoreWorker::run() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open can still hand back a connection, which has to be closed.
    sqlite3_close(db);
    if (unopened_) unopened_();
    return;
  }
  // As the store's own connection: the log is synced before a checkpoint copies it, the file after.
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    // Stopping comes before a pending request, which is then dropped.
    if (stopping_) break;
    requested_ = false;
    lock.unlock();
    work_(db);
    lock.lock();
  }
  lock.unlock();
  sqlite3_close(db);
}

}  // namespace qd
