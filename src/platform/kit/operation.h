// One unit of work for an OperationQueue: it may depend on other operations, be
// cancelled, and have a completion that runs once it has finished.
//
// Subclasses implement main(). An operation runs once; it becomes ready when every
// dependency has finished or when it is cancelled (a cancelled operation skips main() and
// still finishes, so its completion and its dependents run). All members may be used from
// any thread; main() should look at isCancelled() where stopping early makes sense.

#ifndef QUILLDESK_PLATFORM_KIT_OPERATION_H_
#define QUILLDESK_PLATFORM_KIT_OPERATION_H_

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace qd {

class OperationQueue;

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  Operation() = default;
  virtual ~Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // This operation starts only after `other` has finished; it may sit on another queue.
  void addDependency(std::shared_ptr<Operation> other);
  // Runs after the operation has finished, on the thread that ran it. Set it before the
  // operation is added to a queue.
  void setCompletion(std::function<void()> completion);

  void cancel();
  bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
  bool isExecuting() const;
  bool isFinished() const;

  // Blocks until the operation has finished. Never from the main thread when the
  // operation may wait for the main thread.
  void waitUntilFinished() const;

 protected:
  virtual void main() = 0;

 private:
  friend class OperationQueue;
  enum class State { Pending, Executing, Finished };

  // Ready to start: every dependency finished, or cancelled. Caller holds operationMutex().
  bool isReadyLocked() const;

  // Guarded by operationMutex() (operation_lock_p.h).
  State state_ = State::Pending;
  bool enqueued_ = false;
  std::vector<std::shared_ptr<Operation>> dependencies_;
  std::function<void()> completion_;
  std::atomic<bool> cancelled_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_OPERATION_H_
