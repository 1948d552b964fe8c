#include "platform/store/wal_checkpointer.h"

#include <sqlite3.h>

namespace qd {

WalCheckpointer::WalCheckpointer(QString path, sqlite3* db) : path_(std::move(path)) {
  sqlite3_wal_hook(db, &WalCheckpointer::afterCommit, this);
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

int WalCheckpointer::afterCommit(void* self, sqlite3* db, const char* schema, int pages) {
  if (pages < kPages) return SQLITE_OK;
  auto* checkpointer = static_cast<WalCheckpointer*>(self);
  // Without a second connection the commit checkpoints, as SQLite's automatic one would.
  if (checkpointer->inline_) sqlite3_wal_checkpoint(db, schema);
  else checkpointer->request();
  return SQLITE_OK;
}

void WalCheckpointer::request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
    if (!thread_.joinable()) thread_ = std::thread(&WalCheckpointer::run, this);
  }
  wake_.notify_one();
}

void WalCheckpointer::run() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    inline_ = true;
    return;
  }
  // As the store's own connection: the log is synced before the copy, the file after it.
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    lock.unlock();
    // A busy log (another checkpoint, a reset under way) is checkpointed after a later commit.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
  lock.unlock();
  sqlite3_close(db);
}

}  // namespace qd
