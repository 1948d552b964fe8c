#include "platform/kit/operation_queue.h"

#include "platform/kit/block_operation.h"
#include "platform/kit/log.h"
#include "platform/kit/lumo_queue.h"
#include "platform/kit/operation_lock_p.h"
#include "platform/kit/serial_queue.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <thread>
#include <vector>

namespace qd {

namespace {

int defaultConcurrency() { return static_cast<int>(std::max(2u, std::thread::hardware_concurrency())); }

void logQueueProblem(int level, const QString& queue, const QString& message) {
  LumoLog::shared().logLevel(level, __FILE__, __func__, __LINE__, queue, message);
}

}  // namespace

// Workers are started as operations arrive, up to maxConcurrent, and live until the queue
// goes; each waits on the shared condition for an operation it may start.
struct OperationQueue::Impl {
  QString name;
  // Guarded by operationMutex().
  int maxConcurrent = 1;
  bool suspended = false;
  bool stopping = false;
  int running = 0;  // started and not yet through their completion
  std::deque<std::shared_ptr<Operation>> waiting;
  std::vector<Operation*> executing;  // each held alive by its worker
  std::vector<std::thread> workers;
  size_t endedWorkers = 0;  // of those, the ones whose thread function has returned
  std::function<void(int)> countHandler;
  std::function<void()> idleWorkerHandler;

  void countChangedLocked() {
    if (countHandler) countHandler(static_cast<int>(waiting.size()) + running);
  }

  // The first waiting operation that may start now, taken off the list; or none.
  std::shared_ptr<Operation> takeStartableLocked() {
    if (suspended || running >= maxConcurrent) return nullptr;
    auto ready = std::find_if(waiting.begin(), waiting.end(), [](const auto& op) { return op->isReadyLocked(); });
    if (ready == waiting.end()) return nullptr;
    std::shared_ptr<Operation> operation = std::move(*ready);
    waiting.erase(ready);
    return operation;
  }

  // Nothing this worker could start next: none waits, or every one waits for others.
  bool noneReadyLocked() const {
    return std::none_of(waiting.begin(), waiting.end(), [](const auto& op) { return op->isReadyLocked(); });
  }

  void addWorkersLocked() {
    const size_t wanted = std::min<size_t>(maxConcurrent, waiting.size() + running);
    while (workers.size() < wanted) workers.emplace_back([this] { work(); });
  }

  void work() {
    std::unique_lock lock(operationMutex());
    for (;;) {
      std::shared_ptr<Operation> operation;
      operationStateChanged().wait(lock, [&] {
        if (stopping && waiting.empty()) return true;
        operation = takeStartableLocked();
        return operation != nullptr;
      });
      if (!operation) {
        ++endedWorkers;
        return;
      }
      ++running;
      executing.push_back(operation.get());
      operation->state_ = Operation::State::Executing;
      std::function<void()> completion = std::move(operation->completion_);
      lock.unlock();

      runMain(*operation);

      lock.lock();
      if (idleWorkerHandler && noneReadyLocked()) {
        const std::function<void()> idle = idleWorkerHandler;
        lock.unlock();
        idle();
        lock.lock();
      }
      std::erase(executing, operation.get());
      operation->state_ = Operation::State::Finished;
      operation->dependencies_.clear();  // finished: the graph need not be kept alive
      lock.unlock();
      operationStateChanged().notify_all();  // dependents on any queue may be ready now
      if (completion) completion();

      lock.lock();
      --running;
      countChangedLocked();
      operation.reset();
      operationStateChanged().notify_all();
    }
  }

  // An operation's exception has nobody to go to; it is logged and the queue goes on.
  void runMain(Operation& operation) {
    if (operation.isCancelled()) return;
    try {
      operation.main();
    } catch (const std::exception& e) {
      LumoLog::shared().logFatal(QString::fromUtf8(e.what()), __FILE__, __func__, __LINE__, name);
    } catch (...) {
      LumoLog::shared().logFatal(QStringLiteral("unknown exception"), __FILE__, __func__, __LINE__, name);
    }
  }
};

OperationQueue::OperationQueue(const QString& name, OperationQueueOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->name = name;
  impl_->maxConcurrent = options.maxConcurrent > 0 ? options.maxConcurrent : defaultConcurrency();
  impl_->suspended = options.startSuspended;
}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard lock(operationMutex());
    for (const auto& operation : impl_->waiting) operation->cancelled_.store(true, std::memory_order_release);
    impl_->suspended = false;  // the cancelled ones still finish, so their waiters wake
    impl_->stopping = true;
    impl_->addWorkersLocked();
  }
  operationStateChanged().notify_all();
  // A running operation may wait for the main thread: joining there would wait for ever.
  if (LumoQueue::isMain()) {
    waitOnMainServing([this] {
      std::lock_guard lock(operationMutex());
      return impl_->endedWorkers == impl_->workers.size();
    });
  }
  for (std::thread& worker : impl_->workers) worker.join();
}

const QString& OperationQueue::name() const { return impl_->name; }

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  if (!operation) return;
  {
    std::lock_guard lock(operationMutex());
    if (operation->enqueued_) {
      logQueueProblem(kLogWarning, impl_->name, QStringLiteral("operation was already added to a queue; ignored"));
      return;
    }
    operation->enqueued_ = true;
    impl_->waiting.push_back(std::move(operation));
    impl_->countChangedLocked();
    impl_->addWorkersLocked();
  }
  operationStateChanged().notify_all();
}

std::shared_ptr<Operation> OperationQueue::addBlock(std::function<void()> work) {
  auto operation = std::make_shared<BlockOperation>(std::move(work));
  addOperation(operation);
  return operation;
}

void OperationQueue::suspend() {
  std::lock_guard lock(operationMutex());
  impl_->suspended = true;
}

void OperationQueue::resume() {
  {
    std::lock_guard lock(operationMutex());
    impl_->suspended = false;
  }
  operationStateChanged().notify_all();
}

bool OperationQueue::isSuspended() const {
  std::lock_guard lock(operationMutex());
  return impl_->suspended;
}

void OperationQueue::setMaxConcurrent(int count) {
  {
    std::lock_guard lock(operationMutex());
    impl_->maxConcurrent = count > 0 ? count : defaultConcurrency();
    impl_->addWorkersLocked();
  }
  operationStateChanged().notify_all();
}

int OperationQueue::maxConcurrent() const {
  std::lock_guard lock(operationMutex());
  return impl_->maxConcurrent;
}

void OperationQueue::cancelAllOperations() {
  {
    std::lock_guard lock(operationMutex());
    for (const auto& operation : impl_->waiting) operation->cancelled_.store(true, std::memory_order_release);
    for (Operation* operation : impl_->executing) operation->cancelled_.store(true, std::memory_order_release);
  }
  operationStateChanged().notify_all();
}

int OperationQueue::operationCount() const {
  std::lock_guard lock(operationMutex());
  return static_cast<int>(impl_->waiting.size()) + impl_->running;
}

void OperationQueue::setIdleWorkerHandler(std::function<void()> handler) {
  std::lock_guard lock(operationMutex());
  impl_->idleWorkerHandler = std::move(handler);
}

void OperationQueue::setOperationCountHandler(std::function<void(int)> handler) {
  std::lock_guard lock(operationMutex());
  impl_->countHandler = std::move(handler);
}

void OperationQueue::cancelAllAndWait() {
  cancelAllOperations();
  {
    std::lock_guard lock(operationMutex());
    impl_->suspended = false;  // the cancelled ones still finish, so their waiters wake
  }
  operationStateChanged().notify_all();
  if (!LumoQueue::isMain()) {
    waitUntilAllOperationsAreFinished();
    return;
  }
  waitOnMainServing([this] {
    cancelAllOperations();  // and those added meanwhile
    std::lock_guard lock(operationMutex());
    return impl_->waiting.empty() && impl_->running == 0;
  });
}

void OperationQueue::waitUntilAllOperationsAreFinished() const {
  std::unique_lock lock(operationMutex());
  operationStateChanged().wait(lock, [this] { return impl_->waiting.empty() && impl_->running == 0; });
}

}  // namespace qd
