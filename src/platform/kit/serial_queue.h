// A serial queue: one thread of its own that runs submitted work strictly in order.
//
// async() never blocks. sync() blocks the caller until the work has run on the queue's
// thread; calling sync() from the queue's own thread runs the work at once instead of
// deadlocking. Never call sync() from the main thread on a queue whose work may itself
// wait for the main thread.

#ifndef QUILLDESK_PLATFORM_KIT_SERIAL_QUEUE_H_
#define QUILLDESK_PLATFORM_KIT_SERIAL_QUEUE_H_

#include <QString>

#include <functional>
#include <memory>

namespace qd {

class SerialQueue {
 public:
  explicit SerialQueue(const QString& label);
  // Runs what is queued, then stops the thread (see stop).
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const QString& label() const;
  void async(std::function<void()> work);
  void sync(const std::function<void()>& work);
  // Every block of a serial queue is a barrier: it runs alone, after all earlier work.
  // barrier() blocks until everything submitted before it has run (same rules as sync).
  void barrier();
  // True when called from this queue's thread.
  bool isCurrent() const;
  // Runs what is queued, and what that work queues meanwhile, then ends the thread; the
  // queue stays usable from that work until it ends. Work queued after that never runs, so
  // no sync() may follow. Called from the queue's own thread it returns at once and the
  // thread drains alone. Not to be called from two threads at once.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs work on the main (Qt GUI) thread. postToMain never blocks; runOnMainAndWait runs
// at once when already on the main thread and otherwise blocks until the main thread has
// run it (never call it from work the main thread may be waiting for). An exception thrown
// by the work of sync() or runOnMainAndWait() reaches the caller; one thrown by posted or
// async work is logged at level 1.
void postToMain(std::function<void()> work);
void runOnMainAndWait(const std::function<void()>& work);
// Blocks the main thread until done() answers true. Meanwhile it runs the work that other
// threads hand to runOnMainAndWait, since done may wait on them, and nothing else: no event,
// timer or posted work, so nothing re-enters the caller. Main thread only.
void waitOnMainServing(const std::function<bool()>& done);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_SERIAL_QUEUE_H_
