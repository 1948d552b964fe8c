// "Safe Database": the one process-wide serial queue on which every child save runs, so
// that at most one child save (with the parent save it waits for) is under way at a time.
//
// Work runs synchronously, on the caller's thread, as a barrier: the caller keeps its own
// queue, so a child context saved from its queue is still used only on that queue. Never
// call it from the main thread: the work waits for the main thread.

#ifndef QUILLDESK_PLATFORM_STORE_SAFE_DATABASE_H_
#define QUILLDESK_PLATFORM_STORE_SAFE_DATABASE_H_

#include <QString>

#include <functional>

namespace qd {

class SafeDatabase {
 public:
  static const QString& label();
  // Runs work when no other work of the queue runs; nested calls run at once.
  static void sync(const std::function<void()>& work);
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_SAFE_DATABASE_H_
