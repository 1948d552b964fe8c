#ifndef QUILLDESK_PLATFORM_STORE_WAL_CHECKPOINTER_H_
#define QUILLDESK_PLATFORM_STORE_WAL_CHECKPOINTER_H_

// Copies a store's write-ahead log back into its database file on a thread of its own, so
// that a save's COMMIT does not also run the checkpoint (SQLite's automatic checkpoint runs
// inside the commit that crosses its threshold, on the saving thread).
//
// Installed on the store's connection in place of the automatic checkpoint; after each commit
// that leaves the log at kPages or more, a passive checkpoint runs on a second connection.
// A passive checkpoint takes no lock a writer or reader waits for, and syncs the log before it
// copies, as the automatic one does: what a COMMIT guarantees is unchanged. The thread and its
// connection start with the first checkpoint; the destructor waits for a running one and
// closes that connection, so the store's own connection closes last and checkpoints as before.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace qd {

class WalCheckpointer {
 public:
  static constexpr int kPages = 1000;  // SQLite's own default threshold

  WalCheckpointer(QString path, sqlite3* db);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

 private:
  static int afterCommit(void* self, sqlite3* db, const char* schema, int pages);
  void request();
  void run();

  const QString path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;  // GUARDED_BY(mutex_)
  bool stopping_ = false;   // GUARDED_BY(mutex_)
  std::atomic<bool> inline_ = false;  // the second connection could not be opened
  std::thread thread_;      // started by the first request, on the committing thread
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_WAL_CHECKPOINTER_H_
