/*
 * Checks that a serial queue runs its blocks one at a time, in order and away from the main
 * thread, and that work reaches the main thread from elsewhere. The queue tests use a barrier, a
 * sync or the queue's destruction as the point after which results can be read without a lock. The
 * main-thread tests rely on the test body running on the main thread, where it turns the event
 * loop or serves waiting workers. Such a worker is joined only after a wait for its done flag,
 * since an earlier join would block the thread the worker needs.
 */
#include "platform/kit/lumo_queue.h"
#include "platform/kit/serial_queue.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qd {
namespace {

TEST(SerialQueue, RunsWorkFromManyThreadsOneAtATimeInSubmissionOrderPerThread) {
  SerialQueue queue("test.fifo");
  std::vector<int> seen;  // touched only on the queue's thread, read after the barrier
  // Needs no atomic as long as blocks do not overlap. Two blocks running together could see a
  // count other than 1, which sets the flag for good.
  int running = 0;
  bool overlapped = false;
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i) {
        queue.async([&, t, i] {
          overlapped |= ++running != 1;
          // Packs thread and step into one number: thread 2, step 37 gives 2037, split again below
          // with / 1000 and % 1000. Steps stay under 250, so the parts cannot mix.
          seen.push_back(t * 1000 + i);
          --running;
        });
      }
    });
  }
  // After the joins all 1000 blocks are submitted. A barrier taken earlier would not cover blocks
  // still to be queued.
  for (auto& p : producers) p.join();
  queue.barrier();
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_FALSE(overlapped);
  // Starts at -1 so that step 0 counts as an increase. Order is checked per producer, as the four
  // may interleave freely.
  std::vector<int> last(4, -1);
  for (int v : seen) {
    EXPECT_GT(v % 1000, last[v / 1000]) << "work of one thread ran out of order";
    last[v / 1000] = v % 1000;
  }
}

TEST(SerialQueue, SyncWaitsForEarlierAsyncWorkAndRunsOnTheQueueThread) {
  SerialQueue queue("test.sync");
  std::vector<int> order;
  queue.async([&] { order.push_back(1); });
  bool ranOnQueue = false;
  queue.sync([&] {
    order.push_back(2);
    ranOnQueue = queue.isCurrent();
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(ranOnQueue);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncFromItsOwnThreadRunsAtOnceInsteadOfDeadlocking) {
  SerialQueue queue("test.reentrant");
  std::vector<int> order;
  queue.sync([&] {
    order.push_back(1);
    // Queuing this and waiting would never end, because the thread that has to run it is the one
    // waiting. Running it in place puts 2 between 1 and 3.
    queue.sync([&] { order.push_back(2); });
    order.push_back(3);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueue, SyncHandsTheWorksExceptionToTheCallerAndKeepsRunning) {
  SerialQueue queue("test.throw");
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
  std::atomic<bool> ranAfter = false;
  // Nobody waits for an async block, so its exception has no caller to go to. The sync after it
  // shows that the queue's thread survived.
  queue.async([] { throw std::runtime_error("logged, not fatal"); });
  queue.sync([&] { ranAfter = true; });
  EXPECT_TRUE(ranAfter);
}

TEST(SerialQueue, DestructionRunsEverythingAlreadyQueued) {
  std::atomic<int> ran = 0;
  {
    // The inner scope destroys the queue before the count is read, while the counter outlives the
    // blocks that still run during destruction.
    SerialQueue queue("test.drain");
    for (int i = 0; i < 100; ++i) queue.async([&] { ++ran; });
  }
  EXPECT_EQ(ran, 100);
}

TEST(SerialQueue, QueueReleasedByItsOwnWorkStillFinishesThatWork) {
  auto queue = std::make_shared<SerialQueue>("test.self-release");
  std::atomic<bool> finished = false;
  std::weak_ptr<SerialQueue> weak = queue;
  // If the block's copy is the last owner, the queue is destroyed on its own thread, which cannot
  // wait for itself to end.
  queue->async([owner = queue, &finished]() mutable {
    owner.reset();  // not the last owner yet
    finished = true;
  });
  queue.reset();  // the block's copy may now be the last owner
  // The flag alone could be set while an owner is left; the expired weak pointer shows that the
  // queue object is gone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() && weak.expired(); }, 5000));
}

TEST(MainThread, IsMainOnTheMainThreadOnlyAndInsidePostedWork) {
  EXPECT_TRUE(LumoQueue::isMain());

  // Starts as true so that an answer that was never written fails the check.
  bool onWorker = true;
  std::thread([&] { onWorker = LumoQueue::isMain(); }).join();
  EXPECT_FALSE(onWorker);

  SerialQueue queue("test.main-check");
  bool onQueue = true;
  queue.sync([&] { onQueue = LumoQueue::isMain(); });
  EXPECT_FALSE(onQueue);

  // -1 means no answer yet; false would arrive as 0 and must stay distinguishable from that.
  std::atomic<int> postedAnswer = -1;
  queue.async([&] { postToMain([&] { postedAnswer = LumoQueue::isMain(); }); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return postedAnswer != -1; }, 5000));
  EXPECT_EQ(postedAnswer, 1);
}

TEST(MainThread, RunOnMainAndWaitFromTheMainThreadRunsAtOnce) {
  bool ran = false;
  runOnMainAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(MainThread, RunOnMainAndWaitFromAWorkerBlocksUntilTheMainThreadRanIt) {
  std::atomic<bool> workerDone = false;
  bool ranOnMain = false;
  bool sawResultWhenReturning = false;
  std::thread worker([&] {
    runOnMainAndWait([&] { ranOnMain = LumoQueue::isMain(); });
    // Copied right after the call, so it is true only if the block had run before runOnMainAndWait
    // returned.
    sawResultWhenReturning = ranOnMain;
    workerDone = true;
  });
  // The main thread keeps its event loop turning while the worker waits on it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return workerDone.load(); }, 5000));
  worker.join();
  EXPECT_TRUE(sawResultWhenReturning);
}

TEST(MainThread, RunOnMainAndWaitHandsTheExceptionToTheWaitingThread) {
  std::atomic<bool> caught = false;
  std::atomic<bool> workerDone = false;
  std::thread worker([&] {
    try {
      runOnMainAndWait([] { throw std::runtime_error("on main"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
    workerDone = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return workerDone.load(); }, 5000));
  worker.join();
  EXPECT_TRUE(caught);
}

// A main thread waiting in waitOnMainServing runs what workers hand it with runOnMainAndWait,
// once each and with their exceptions, and leaves other posted work to the event loop.
TEST(MainThread, WaitOnMainServingRunsOnlyTheWorkWorkersWaitFor) {
  bool posted = false;
  // Posted before the worker starts, so it is pending during the whole wait. Turning the event
  // loop there would run it and set the flag too early.
  postToMain([&] { posted = true; });
  int ran = 0;
  bool caught = false;
  std::atomic<bool> workerDone = false;
  std::thread worker([&] {
    runOnMainAndWait([&] { ++ran; });
    try {
      runOnMainAndWait([] { throw std::runtime_error("on main"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
    workerDone = true;
  });
  waitOnMainServing([&] { return workerDone.load(); });
  worker.join();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(caught);
  EXPECT_FALSE(posted);
  QCoreApplication::processEvents();
  EXPECT_TRUE(posted);
  EXPECT_EQ(ran, 1);  // the event loop's copies of the hand-offs find them taken
}

}  // namespace
}  // namespace qd
