#include "foundation/vx_process.h"

#include "platform/kit/block_operation.h"
#include "platform/kit/lumo_queue.h"
#include "platform/kit/operation_queue.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace qd {

namespace {

OperationQueue& sharedQueue() {
  static OperationQueue queue(QStringLiteral("VXProcess"));
  return queue;
}

// Written by the operation's thread and its completion, read by the waiting caller.
// The first outcome wins: a result, the operation's own exception, or the missing done.
struct Outcome {
  std::mutex mutex;
  std::condition_variable settled;
  bool isSettled = false;
  Value result;
  std::exception_ptr error;

  void settle(Value value, std::exception_ptr failure) {
    std::lock_guard lock(mutex);
    if (isSettled) return;
    result = std::move(value);
    error = std::move(failure);
    isSettled = true;
    settled.notify_all();
  }
};

}  // namespace

VXProcessError::VXProcessError(const QString& name, const QString& reason)
    : std::runtime_error((name + QStringLiteral(": ") + reason).toStdString()), name_(name), reason_(reason) {}

Value VXProcess::processAsyncOperation(const AsyncOperation& operation, unsigned timeoutSeconds) {
  if (LumoQueue::isMain()) {
    throw VXProcessError(QStringLiteral("main_thread"), QStringLiteral("Not allowed to run on main thread"));
  }
  auto outcome = std::make_shared<Outcome>();
  auto block = std::make_shared<BlockOperation>([operation, outcome] {
    try {
      operation([outcome](Value result) { outcome->settle(std::move(result), nullptr); });
    } catch (...) {
      outcome->settle({}, std::current_exception());
    }
  });
  // Runs as soon as the operation block has returned: `done` must have been called by then.
  block->setCompletion([outcome] {
    outcome->settle({}, std::make_exception_ptr(VXProcessError(QStringLiteral("done_missing"),
                                                               QStringLiteral("Done needs to be called"))));
  });
  sharedQueue().addOperation(block);

  std::unique_lock lock(outcome->mutex);
  auto isSettled = [&] { return outcome->isSettled; };
  if (timeoutSeconds == 0) {
    outcome->settled.wait(lock, isSettled);
  } else if (!outcome->settled.wait_for(lock, std::chrono::seconds(timeoutSeconds), isSettled)) {
    throw VXProcessError(QStringLiteral("timeout"), QStringLiteral("Timeout reached"));
  }
  if (outcome->error) std::rethrow_exception(outcome->error);
  return outcome->result;
}

}  // namespace qd
