/*
 * Checks which observers a post reaches, on which thread, and what removing an observer
 * guarantees. Each test but the last uses a center of its own, so no observers are shared between
 * them. Handlers write into locals of the test; where other threads post, these are atomic.
 * Delivery to the main thread needs its event loop, so those tests run the loop themselves after
 * the posting thread has been joined.
 */
#include "platform/kit/lumo_queue.h"
#include "platform/kit/notification_center.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qd {
namespace {

const QString kOpened = QStringLiteral("NOTIFICATION_LIBRARY_OPENED");
const QString kClosed = QStringLiteral("NOTIFICATION_LIBRARY_CLOSED");

TEST(NotificationCenter, DeliversByNameAndSenderWithTheUserInfo) {
  NotificationCenter center;
  int libraryA = 0, libraryB = 0;
  std::vector<QString> anyName, onlyOpenedOfA;
  Value path;
  // An empty name and a null sender match everything, so this observer sees all three posts.
  center.addObserver({}, nullptr, [&](const Notification& n) { anyName.push_back(n.name); });
  // Name and sender must both match: the first post below fails on the sender, the second on the
  // name, and the third gets through.
  center.addObserver(kOpened, &libraryA, [&](const Notification& n) {
    onlyOpenedOfA.push_back(n.name);
    path = n.userInfo.at("path");
  });
  center.post(kOpened, &libraryB);
  center.post(kClosed, &libraryA);
  center.post(kOpened, &libraryA, {{"path", Value("/tmp/a.quilldesk")}});
  EXPECT_EQ(anyName, (std::vector<QString>{kOpened, kClosed, kOpened}));
  EXPECT_EQ(onlyOpenedOfA, (std::vector<QString>{kOpened}));
  EXPECT_EQ(path, Value("/tmp/a.quilldesk"));
}

TEST(NotificationCenter, ObserverRemovingItselfOrALaterOneWhilePostingIsSafe) {
  NotificationCenter center;
  std::vector<int> calls;
  NotificationCenter::ObserverId first = 0, second = 0;
  // The ids are captured by reference because they are known only after addObserver has returned.
  first = center.addObserver(kOpened, nullptr, [&](const Notification&) {
    calls.push_back(1);
    center.removeObserver(first);
    center.removeObserver(second);
  });
  second = center.addObserver(kOpened, nullptr, [&](const Notification&) { calls.push_back(2); });
  center.addObserver(kOpened, nullptr, [&](const Notification&) { calls.push_back(3); });
  center.post(kOpened);
  center.post(kOpened);
  // The first post gives 1 and 3: the second observer was still registered when that post began,
  // but is skipped once removed. The second post gives the last 3.
  EXPECT_EQ(calls, (std::vector<int>{1, 3, 3}));
  center.removeObserver(first);  // already gone: nothing happens
}

TEST(NotificationCenter, AfterRemoveReturnsTheHandlerNeverRunsAgainWhileOthersPost) {
  NotificationCenter center;
  std::atomic<bool> removed = false;
  std::atomic<bool> calledAfterRemove = false;
  std::atomic<bool> stop = false;
  std::atomic<int> calls = 0;
  auto id = center.addObserver(kOpened, nullptr, [&](const Notification&) {
    // The flag is set after removeObserver has returned, so a call that finds it true ran too
    // late.
    if (removed) calledAfterRemove = true;
    ++calls;
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&] {
      while (!stop) center.post(kOpened);
    });
  }
  while (calls < 100) std::this_thread::yield();
  // At least 100 calls have been made by now, so the removal happens while four threads are
  // posting.
  center.removeObserver(id);
  removed = true;
  for (int more = 0; more < 1000; ++more) center.post(kOpened);  // the posters keep going meanwhile
  stop = true;
  for (auto& p : posters) p.join();
  EXPECT_FALSE(calledAfterRemove);
}

TEST(NotificationCenter, DeliversOnThePostingThreadOrOnTheMainThreadWhenAsked) {
  NotificationCenter center;
  // -1 means not called yet, which keeps a missing delivery apart from one on the wrong thread
  // (0).
  std::atomic<int> postingThreadSawMain = -1;
  std::atomic<int> mainDeliverySawMain = -1;
  center.addObserver(kOpened, nullptr, [&](const Notification&) { postingThreadSawMain = LumoQueue::isMain(); });
  center.addObserver(
      kOpened, nullptr, [&](const Notification&) { mainDeliverySawMain = LumoQueue::isMain(); },
      NotificationCenter::Delivery::MainThread);
  std::thread([&] { center.post(kOpened); }).join();
  EXPECT_EQ(postingThreadSawMain, 0);
  // qWaitFor runs the event loop while it waits, and without that the main-thread delivery could
  // not happen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return mainDeliverySawMain != -1; }, 5000));
  EXPECT_EQ(mainDeliverySawMain, 1);
}

TEST(NotificationCenter, MainThreadObserverRemovedBeforeTheLoopRunsIsNotCalled) {
  NotificationCenter center;
  std::atomic<bool> called = false;
  auto id = center.addObserver(
      kOpened, nullptr, [&](const Notification&) { called = true; }, NotificationCenter::Delivery::MainThread);
  std::thread([&] { center.post(kOpened); }).join();
  // The post is complete, but its delivery still waits for the main loop, so the removal has to
  // hold for a delivery already under way.
  center.removeObserver(id);
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
}

TEST(NotificationCenter, DefaultCenterIsOneObject) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
}  // namespace qd
