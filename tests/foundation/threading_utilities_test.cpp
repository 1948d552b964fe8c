/*
 * Tests small helpers for work that crosses threads, along with a two-way name mapper. The test
 * bodies run on the main thread, so debounced actions run only while a test turns the event loop
 * with qWait or qWaitFor. The blocking process call refuses that thread and is therefore made from
 * a worker. Joining a worker before reading its results is what lets plain local variables carry
 * them.
 */
#include "foundation/main_thread.h"
#include "foundation/qy_async_block_operation.h"
#include "foundation/qy_debouncer.h"
#include "foundation/qy_string_mapper.h"
#include "foundation/qy_thread_safe_dictionary.h"
#include "foundation/vx_process.h"
#include "platform/kit/block_operation.h"
#include "platform/kit/operation_queue.h"
#include "platform/kit/serial_queue.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qd {
namespace {

TEST(MainThreadNames, AnswerLikeTheKitOnMainAndWorkerThreads) {
  EXPECT_TRUE(isMainThread());
  bool onWorker = true;
  std::thread([&] { onWorker = isMainThread(); }).join();
  EXPECT_FALSE(onWorker);
  bool ranAtOnce = false;
  runOnMainSync([&] { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce);
}

TEST(QYDebouncer, BurstOfHundredCallsRunsOnlyTheLastActionOnceOnTheMainThread) {
  QYDebouncer debouncer(0.05);
  std::vector<int> ran;
  bool onMain = false;
  // This thread turns no event loop and is gone before the wait for the action begins, so the
  // action cannot depend on the thread that asked for it.
  std::thread caller([&] {
    for (int i = 0; i < 100; ++i) {
      // The number is captured by value, so the action that runs tells which call it came from: 99
      // is the last of 0 to 99.
      debouncer.call([&, i] {
        ran.push_back(i);
        onMain = isMainThread();
      });
    }
  });
  caller.join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, 5000));
  QTest::qWait(150);  // time for a second, wrongful action to show itself
  EXPECT_EQ(ran, (std::vector<int>{99}));
  EXPECT_TRUE(onMain);
}

TEST(QYDebouncer, EachCallRestartsTheWait) {
  QYDebouncer debouncer(0.2);
  std::vector<int> ran;
  QElapsedTimer sinceLastCall;
  qint64 waitedAfterLastCall = -1;
  for (int i = 1; i <= 3; ++i) {
    // Started just before the call, so the measured time includes the debouncer's whole wait and
    // cannot come out shorter than it.
    sinceLastCall.start();
    debouncer.call([&, i] {
      ran.push_back(i);
      waitedAfterLastCall = sinceLastCall.elapsed();
    });
    // 50 ms is well inside the 200 ms wait, so the next call finds the former action still
    // pending. No pause follows the third call.
    if (i < 3) QTest::qWait(50);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, 5000));
  EXPECT_EQ(ran, (std::vector<int>{3}));
  EXPECT_GE(waitedAfterLastCall, 195);  // timer rounding may fire a few ms early at most
}

TEST(QYDebouncer, DestroyedDebouncerNeverRunsItsPendingAction) {
  bool ran = false;
  {
    QYDebouncer debouncer(0.01);
    // The scope ends without turning the event loop, so the action is still pending when the
    // debouncer goes. The 60 ms below would give it ample time to fire.
    debouncer.call([&] { ran = true; });
  }
  QTest::qWait(60);
  EXPECT_FALSE(ran);
}

TEST(QYThreadSafeDictionary, ReadAfterOwnWriteAndMissingKeys) {
  QYThreadSafeDictionary<int> dictionary;
  EXPECT_EQ(dictionary.value("missing"), std::nullopt);
  // The value comes first and the key second.
  dictionary.setValue(7, "a");
  EXPECT_EQ(dictionary.value("a"), 7);
  dictionary.removeValue("missing");
  dictionary.removeValue("a");
  EXPECT_EQ(dictionary.value("a"), std::nullopt);
}

TEST(QYThreadSafeDictionary, EightThreadsWritingAndReadingSeeTheirOwnWrites) {
  QYThreadSafeDictionary<QString> dictionary;
  std::atomic<int> wrongReads = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Keys such as 3/17 belong to a single thread, so a wrong read means that a write was lost
        // or mixed up under load.
        const QString key = QStringLiteral("%1/%2").arg(t).arg(i);
        dictionary.setValue(key.toUpper(), key);
        if (dictionary.value(key) != key.toUpper()) ++wrongReads;
        dictionary.setValue(QString::number(i), QStringLiteral("shared"));  // contended key
        if (i % 2) dictionary.removeValue(key);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrongReads, 0);
  for (int t = 0; t < 8; ++t) {
    // Step 3 stands for the odd steps, which removed their key, and step 4 for the even ones,
    // which kept it. The stored upper-case text equals the key, as digits and a slash have no
    // case.
    EXPECT_EQ(dictionary.value(QStringLiteral("%1/3").arg(t)), std::nullopt);
    EXPECT_EQ(dictionary.value(QStringLiteral("%1/4").arg(t)), QStringLiteral("%1/4").arg(t));
  }
  // Each thread writes 0 to 199 to this key in rising order. Whichever thread writes last, that
  // write is its own final one, 199.
  EXPECT_EQ(dictionary.value("shared"), QStringLiteral("199"));
}

TEST(QYStringMapper, LaterPairWinsAndUnknownNamesMapToThemselves) {
  // Each pair is an internal name and its external one. Two internal names share "x", so the way
  // back is ambiguous and the later pair, "b", decides.
  QYStringMapper mapper({{"a", "x"}, {"b", "x"}, {"c", "z"}});
  EXPECT_EQ(mapper.toInternal("x"), "b");
  EXPECT_EQ(mapper.toInternal("z"), "c");
  EXPECT_EQ(mapper.toInternal("unmapped"), "unmapped");
  EXPECT_EQ(mapper.toExternal("a"), "x");
  EXPECT_EQ(mapper.toExternal("unmapped"), "unmapped");
}

TEST(QYAsyncBlockOperation, NextOperationStartsOnlyAfterTheBlockHasCalledDone) {
  // With room for one operation at a time, "next" can start only when the round counts as
  // finished, not when its block has merely returned.
  OperationQueue queue("test.sync-rounds", {.maxConcurrent = 1});
  SerialQueue elsewhere("test.async-hops");
  std::vector<QString> events;  // written by one thread at a time, in the queue's order
  std::mutex mutex;
  auto note = [&](const QString& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
  };
  // The block returns at once and finishes after three hops on another thread.
  auto round = std::make_shared<QYAsyncBlockOperation>([&](std::function<void()> done) {
    note("block started");
    // done is captured by value because the block, and its parameter with it, is gone when the
    // hops run. Each hop queues the next one, which fixes their order.
    elsewhere.async([&, done] {
      note("hop 1");
      elsewhere.async([&, done] {
        note("hop 2");
        elsewhere.async([&, done] {
          note("hop 3");
          done();
          done();  // a second call does nothing
        });
      });
    });
  });
  queue.addOperation(round);
  queue.addBlock([&] { note("next"); });
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(events, (std::vector<QString>{"block started", "hop 1", "hop 2", "hop 3", "next"}));
}

// The blocking call refuses the main thread, so these run it from a worker.
template <typename Call>
void onWorker(Call call) {
  // The join lets callers capture locals by reference and read them right after. An exception that
  // left the call would end the program, so expected ones are caught inside it.
  std::thread(call).join();
}

TEST(VXProcess, ReturnsWhatTheOperationReported) {
  Value result;
  onWorker([&] {
    result = VXProcess::processAsyncOperation([](const VXProcess::Done& done) { done(Value(42)); }, 5);
  });
  EXPECT_EQ(result, Value(42));
}

TEST(VXProcess, FailuresAreRaisedWithTheirNames) {
  auto nameOfFailure = [](const VXProcess::AsyncOperation& operation, unsigned timeout) {
    // Stays empty if nothing is thrown, so a call that wrongly succeeds fails the comparison too.
    QString name;
    onWorker([&] {
      try {
        VXProcess::processAsyncOperation(operation, timeout);
      } catch (const VXProcessError& e) {
        name = e.name();
      }
    });
    return name;
  };
  // The operation returns without calling done or keeping a copy of it, so no answer can come.
  // This has a name of its own, apart from a timeout.
  EXPECT_EQ(nameOfFailure([](const VXProcess::Done&) {}, 0), "done_missing");
  // The operation outlives the timed-out call, so what it reads is shared, not on this stack.
  auto release = std::make_shared<std::atomic<bool>>(false);
  EXPECT_EQ(nameOfFailure(
                [release](const VXProcess::Done& done) {
                  while (!*release) std::this_thread::yield();
                  // Runs only once the flag is set, when the caller has already been given its
                  // timeout, so nobody is waiting for this report.
                  done(Value(1));
                },
                1),
            "timeout");
  *release = true;
}

TEST(VXProcess, TheOperationsOwnExceptionReachesTheCaller) {
  bool caught = false;
  onWorker([&] {
    try {
      VXProcess::processAsyncOperation([](const VXProcess::Done&) { throw std::out_of_range("parse"); });
    } catch (const std::out_of_range&) {
      // The exception arrives with its own type and is not wrapped in a VXProcessError.
      caught = true;
    }
  });
  EXPECT_TRUE(caught);
}

TEST(VXProcess, RefusesTheMainThread) {
  try {
    VXProcess::processAsyncOperation([](const VXProcess::Done& done) { done(Value(1)); });
    // Without this line, a call that was let through would pass the test unnoticed.
    FAIL() << "ran on the main thread";
  } catch (const VXProcessError& e) {
    EXPECT_EQ(e.name(), "main_thread");
    EXPECT_EQ(e.reason(), "Not allowed to run on main thread");
  }
}

}  // namespace
}  // namespace qd
