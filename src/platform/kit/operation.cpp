#include "platform/kit/operation.h"

#include "platform/kit/operation_lock_p.h"

#include <algorithm>

namespace qd {

// Never destroyed: queues that are themselves static objects still use them while the
// process exits, in whatever order the statics go.
std::mutex& operationMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::condition_variable& operationStateChanged() {
  static auto* changed = new std::condition_variable;
  return *changed;
}

void Operation::addDependency(std::shared_ptr<Operation> other) {
  if (!other || other.get() == this) return;
  std::lock_guard lock(operationMutex());
  dependencies_.push_back(std::move(other));
}

void Operation::setCompletion(std::function<void()> completion) {
  std::lock_guard lock(operationMutex());
  completion_ = std::move(completion);
}

void Operation::cancel() {
  {
    std::lock_guard lock(operationMutex());
    cancelled_.store(true, std::memory_order_release);
  }
  // A cancelled operation is ready at once: its queue may start (and skip) it now.
  operationStateChanged().notify_all();
}

bool Operation::isExecuting() const {
  std::lock_guard lock(operationMutex());
  return state_ == State::Executing;
}

bool Operation::isFinished() const {
  std::lock_guard lock(operationMutex());
  return state_ == State::Finished;
}

void Operation::waitUntilFinished() const {
  std::unique_lock lock(operationMutex());
  operationStateChanged().wait(lock, [this] { return state_ == State::Finished; });
}

bool Operation::isReadyLocked() const {
  return isCancelled() || std::all_of(dependencies_.begin(), dependencies_.end(), [](const auto& dependency) {
           return dependency->state_ == State::Finished;
         });
}

}  // namespace qd
