/*
 * Checks the order, limits, dependencies, cancelling and teardown of OperationQueue with small
 * blocks on real worker threads. Many tests start the queue suspended, add their operations and
 * then resume it, so that the outcome does not depend on how fast a worker picks up the first one.
 * RunLog records the order of the blocks and the highest number that ran together. Results are
 * read after a wait on the queue or on an operation, when the blocks in question have ended.
 */
#include "platform/kit/block_operation.h"
#include "platform/kit/operation_queue.h"
#include "platform/kit/serial_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qd {
namespace {

// Records the order operations ran in, and whether two ever overlapped.
struct RunLog {
  // Guards order; the two counters are atomic and need no lock.
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running = 0;
  std::atomic<int> mostAtOnce = 0;

  std::function<void()> step(int id) {
    // The block keeps a pointer to the log, so the log must outlive the queue; the tests declare
    // it first.
    return [this, id] {
      int now = ++running;
      int seen = mostAtOnce.load();
      // Raises the maximum without a lock. A failed exchange loads the current value into seen:
      // with now 2 and seen 1, if another thread has just stored 3, seen becomes 3 and the loop
      // ends with the 3 kept.
      while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // widen the window for overlaps
      {
        std::lock_guard lock(mutex);
        order.push_back(id);
      }
      --running;
    };
  }
};

TEST(OperationQueue, SuspendedQueueRunsNothingUntilResumedThenOneAtATimeInOrder) {
  RunLog log;
  OperationQueue queue("test.import", {.maxConcurrent = 1, .startSuspended = true});
  std::vector<std::shared_ptr<Operation>> operations;
  for (int i = 0; i < 10; ++i) operations.push_back(queue.addBlock(log.step(i)));

  // Give a wrongly started operation time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(queue.isSuspended());
  EXPECT_EQ(queue.operationCount(), 10);
  // Suspended operations must be neither running nor done, though all ten are counted above.
  for (const auto& op : operations) EXPECT_FALSE(op->isExecuting() || op->isFinished());
  {
    std::lock_guard lock(log.mutex);
    EXPECT_TRUE(log.order.empty());
  }

  queue.resume();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(log.mostAtOnce, 1);
  EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, DependencyRunsFirstEvenWhenAddedLaterOrOnAnotherQueue) {
  RunLog log;
  OperationQueue queue("test.deps", {.maxConcurrent = 4, .startSuspended = true});
  OperationQueue other("test.other", {.maxConcurrent = 1, .startSuspended = true});
  auto last = std::make_shared<BlockOperation>(log.step(3));
  auto middle = std::make_shared<BlockOperation>(log.step(2));
  auto first = std::make_shared<BlockOperation>(log.step(1));
  last->addDependency(middle);
  middle->addDependency(first);
  // The operations are added in reverse, and the first of the chain sits on the other queue.
  // Although this queue has four places and is resumed, nothing in it can start until that one has
  // run.
  queue.addOperation(last);
  queue.addOperation(middle);
  other.addOperation(first);
  queue.resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(last->isFinished()) << "ran before its dependency on the suspended queue";
  other.resume();
  // Waiting for the last one is enough, as it depends on the other two through the chain.
  last->waitUntilFinished();
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
}

TEST(OperationQueue, RespectsTheMaximumOfConcurrentOperations) {
  RunLog log;
  OperationQueue queue("test.concurrent", {.maxConcurrent = 3});
  for (int i = 0; i < 24; ++i) queue.addBlock(log.step(i));
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(log.order.size(), 24u);
  EXPECT_LE(log.mostAtOnce, 3);
  // The lower bound catches a queue that keeps the limit simply by running one block at a time.
  EXPECT_GE(log.mostAtOnce, 2) << "a queue of three should overlap 2 ms operations";
}

TEST(OperationQueue, CancelledOperationSkipsItsWorkButCompletesAndReleasesDependents) {
  RunLog log;
  OperationQueue queue("test.cancel", {.maxConcurrent = 1, .startSuspended = true});
  auto blocker = std::make_shared<BlockOperation>(log.step(1));
  auto cancelled = std::make_shared<BlockOperation>(log.step(2));
  auto dependent = std::make_shared<BlockOperation>(log.step(3));
  std::atomic<bool> completionRan = false;
  cancelled->setCompletion([&] { completionRan = true; });
  cancelled->addDependency(blocker);
  dependent->addDependency(cancelled);
  queue.addOperation(cancelled);
  queue.addOperation(dependent);
  queue.addOperation(blocker);
  // Cancelled before the queue is resumed, so its block cannot have started.
  cancelled->cancel();
  queue.resume();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(cancelled->isCancelled());
  EXPECT_TRUE(cancelled->isFinished());
  EXPECT_TRUE(completionRan);
  // A cancelled operation no longer waits for its dependencies; its own work never ran.
  EXPECT_EQ(log.order, (std::vector<int>{3, 1}));
}

TEST(OperationQueue, CancelAllReachesTheRunningOperation) {
  OperationQueue queue("test.cancel-running", {.maxConcurrent = 1});
  std::atomic<bool> started = false;
  // Lets the block ask its own operation whether it was cancelled. It is set before the operation
  // is added, so the worker never finds it null, and captured by reference, so the operation does
  // not own itself.
  std::shared_ptr<Operation> self;
  auto loop = std::make_shared<BlockOperation>([&] {
    started = true;
    while (!self->isCancelled()) std::this_thread::yield();
  });
  self = loop;
  queue.addOperation(loop);
  while (!started) std::this_thread::yield();
  queue.cancelAllOperations();
  loop->waitUntilFinished();
  EXPECT_TRUE(loop->isFinished());
}

TEST(OperationQueue, CompletionHasRunWhenTheQueueReportsAllFinished) {
  OperationQueue queue("test.completion", {.maxConcurrent = 2});
  std::atomic<int> completions = 0;
  for (int i = 0; i < 8; ++i) {
    auto op = std::make_shared<BlockOperation>([] {});
    op->setCompletion([&] { ++completions; });
    queue.addOperation(op);
  }
  queue.waitUntilAllOperationsAreFinished();
  // The wait must cover the completions too, not just the blocks; otherwise this could read fewer
  // than 8.
  EXPECT_EQ(completions, 8);
}

TEST(OperationQueue, IdleWorkerHandlerRunsOnTheWorkerOnceNothingWaitsBeforeAllCountsFinished) {
  // Suspended so that all three blocks are queued before a worker looks. Otherwise the worker
  // could run dry between two additions and call the handler early.
  OperationQueue queue("test.idle", {.maxConcurrent = 1, .startSuspended = true});
  std::atomic<int> runs = 0;
  std::vector<int> runsSeenByHandler;
  std::thread::id handlerThread;
  queue.setIdleWorkerHandler([&] {
    runsSeenByHandler.push_back(runs);
    handlerThread = std::this_thread::get_id();
  });
  for (int i = 0; i < 3; ++i) queue.addBlock([&] { ++runs; });
  queue.resume();
  queue.waitUntilAllOperationsAreFinished();
  // A single entry of 3 means the handler ran once, after the last block, and before the wait
  // above returned.
  EXPECT_EQ(runsSeenByHandler, std::vector<int>{3});
  EXPECT_NE(handlerThread, std::this_thread::get_id());
}

// A completion that waits for the last operation is no work a worker could start: the
// handler runs after that operation, and again after the completion.
TEST(OperationQueue, IdleWorkerHandlerRunsWhenOnlyOperationsWaitingForOthersRemain) {
  OperationQueue queue("test.idle.dependent", {.maxConcurrent = 1, .startSuspended = true});
  std::atomic<int> runs = 0;
  std::vector<int> runsSeenByHandler;
  queue.setIdleWorkerHandler([&] { runsSeenByHandler.push_back(runs); });
  auto completion = std::make_shared<BlockOperation>([] {});
  // Each dependency is set before the completion itself is added, so it cannot start ahead of the
  // blocks.
  for (int i = 0; i < 3; ++i) completion->addDependency(queue.addBlock([&] { ++runs; }));
  queue.addOperation(completion);
  queue.resume();
  queue.waitUntilAllOperationsAreFinished();
  // The completion's block is empty, so runs is still 3 when the handler is called the second
  // time.
  EXPECT_EQ(runsSeenByHandler, (std::vector<int>{3, 3}));
}

// A main thread that waits for the queue, by cancelAllAndWait or by destroying it, runs what
// a running operation waits for there (a library closing during an import): neither waits
// for ever, the running operation ends, and the one still waiting is cancelled.
TEST(OperationQueue, WaitingOnTheMainThreadServesTheRunningOperationsThatWaitForIt) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cancelAllAndWait");
    // Held by a pointer so that one round can destroy the queue at a chosen moment.
    auto queue = std::make_unique<OperationQueue>("test.main", OperationQueueOptions{.maxConcurrent = 1});
    std::atomic<bool> started = false;
    bool ranOnMain = false;
    std::atomic<int> laterRuns = 0;
    queue->addBlock([&] {
      started = true;
      // Blocks the worker until the main thread has run the inner block. If the main thread merely
      // waited for the worker, both would stand still.
      runOnMainAndWait([&] { ranOnMain = true; });
    });
    // The single place is taken by the first block, so this one is still waiting when the queue is
    // cancelled.
    std::shared_ptr<Operation> later = queue->addBlock([&] { ++laterRuns; });
    // Not an event loop: the main thread is as busy as one that closes a library.
    while (!started) std::this_thread::yield();
    if (destroy) queue.reset();
    else queue->cancelAllAndWait();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(later->isFinished());
    EXPECT_TRUE(later->isCancelled());
    EXPECT_EQ(laterRuns, 0);
  }
}

// A suspended queue would never finish its cancelled operations: cancelAllAndWait lets them.
TEST(OperationQueue, CancelAllAndWaitFinishesTheOperationsOfASuspendedQueue) {
  OperationQueue queue("test.suspended.cancel", {.maxConcurrent = 1, .startSuspended = true});
  std::atomic<int> runs = 0;
  std::shared_ptr<Operation> waiting = queue.addBlock([&] { ++runs; });
  // The queue is never resumed here, so this call alone has to bring the operation to its end.
  queue.cancelAllAndWait();
  EXPECT_TRUE(waiting->isFinished());
  EXPECT_TRUE(waiting->isCancelled());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, AnOperationIsAddedOnlyOnce) {
  OperationQueue queue("test.once", {.maxConcurrent = 1});
  std::atomic<int> runs = 0;
  auto op = std::make_shared<BlockOperation>([&] { ++runs; });
  queue.addOperation(op);
  // Adding the same operation again has no effect: its block runs once.
  queue.addOperation(op);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(runs, 1);
}

TEST(OperationQueue, DestructionCancelsWaitingWorkAndFinishesItSoWaitersWake) {
  std::atomic<int> runs = 0;
  // Declared outside the inner scope, so the operation can still be asked for its state after the
  // queue is gone.
  std::shared_ptr<Operation> never;
  {
    OperationQueue queue("test.teardown", {.maxConcurrent = 1, .startSuspended = true});
    never = queue.addBlock([&] { ++runs; });
  }
  // Finished as well as cancelled: a thread waiting for this operation would otherwise never wake,
  // since no worker is left to end it.
  EXPECT_TRUE(never->isFinished());
  EXPECT_TRUE(never->isCancelled());
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace qd
