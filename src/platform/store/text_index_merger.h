#ifndef QUILLDESK_PLATFORM_STORE_TEXT_INDEX_MERGER_H_
#define QUILLDESK_PLATFORM_STORE_TEXT_INDEX_MERGER_H_

// Merges the segments of a store's text indexes on a thread and connection of its own, so
// that a save writes only its own entries. Each commit adds a segment to every text index it
// changed; merging them keeps a search from reading many. SQLite's own merging (the indexes'
// 'automerge') runs inside the commit and costs more than the entries themselves; it is
// turned off in the indexes' configuration (disableAutomerge) and done here instead.
//
// After each save the store requests a round: the thread merges in small steps, each a short
// transaction of its own, until no index has segments left to merge, then checkpoints the
// log its steps wrote. Saves go first (WriteGate): a step waits for a save under way, and a
// save waiting ends the round, which the save's own request starts again after its commit;
// so a save waits for one step at most. A step that finds the store busy for long (another
// process writing) is given up until the next request. The thread and its connection start
// with the first request (the store makes one at opening, for what an earlier session left);
// the destructor waits for the step under way only, so that closing a store does not wait
// for the merging its last saves called for.

#include "platform/store/store_worker.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

struct sqlite3;

namespace qd {

// Taken by a save for its transaction and by the merger for each step.
struct WriteGate {
  std::mutex mutex;
  std::atomic<int> waiting{0};  // saves about to take the mutex
};

class TextIndexMerger {
 public:
  // Pages merged per step: a few milliseconds of work.
  static constexpr int kPagesPerStep = 64;

  // `indexes`: the names of the store's text index tables.
  TextIndexMerger(QString path, QStringList indexes, WriteGate& gate);
  TextIndexMerger(const TextIndexMerger&) = delete;
  TextIndexMerger& operator=(const TextIndexMerger&) = delete;

  // Turns off SQLite's merging inside commits for each index that still has it (a store of
  // an earlier version); on the store's connection, outside a transaction. False on failure.
  static bool disableAutomerge(sqlite3* db, const QStringList& indexes);

  void request() { worker_.request(); }
  // Merges on `db` in steps until no index has segments left to merge, a save waits or the
  // merger stops: the thread's round for each request.
  void mergeRound(sqlite3* db);

 private:
  // One step on each index in turn, in the saves' gaps; true while any of them had something
  // to merge and no save is waiting.
  bool mergeStep(sqlite3* db);

  const QStringList indexes_;
  WriteGate& gate_;
  StoreWorker worker_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_TEXT_INDEX_MERGER_H_
