#include "platform/store/wal_checkpointer.h"

#include <sqlite3.h>

namespace qd {

WalCheckpointer::WalCheckpointer(QString path, sqlite3* db)
    : worker_(
          std::move(path),
          // A busy log (another checkpoint, a reset under way) is checkpointed after a later commit.
          [](sqlite3* own) { sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); },
          [this] { inline_ = true; }) {
  sqlite3_wal_hook(db, &WalCheckpointer::afterCommit, this);
}

int WalCheckpointer::afterCommit(void* self, sqlite3* db, const char* schema, int pages) {
  if (pages < kPages) return SQLITE_OK;
  auto* checkpointer = static_cast<WalCheckpointer*>(self);
  // Without a second connection the commit checkpoints, as SQLite's automatic one would.
  if (checkpointer->inline_) sqlite3_wal_checkpoint(db, schema);
  else checkpointer->worker_.request();
  return SQLITE_OK;
}

}  // namespace qd
