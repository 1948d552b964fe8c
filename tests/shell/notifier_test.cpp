/*
 * Drives a Notifier against a test server on the real session bus, and also with no server and no
 * bus at all. The result of notify comes later through its callback, so each test turns the event
 * loop until the answer is in, and only then reads what the server received or clicks on it.
 * Clicks travel back as D-Bus signals and come out as Notifier::activated.
 */
#include "platform/kit/notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include "platform/kit/log.h"
#include "test_notification_server.h"

namespace qd {
namespace {

// The fixture starts no server, so that a test can also run without one. Tests that need a server
// start it before the first notify.
class NotifierTest : public ::testing::Test {
 protected:
  Notifier notifier_{QDBusConnection::sessionBus(), QStringLiteral("Quilldesk"),
                     QStringLiteral("org.quilldesk.Quilldesk")};
};

TEST_F(NotifierTest, ShowsWithAppNameDesktopEntryAndActions) {
  test::TestNotificationServer server;
  ASSERT_TRUE(server.start());
  // The optional keeps "no answer yet" apart from the answer false.
  std::optional<bool> shown;
  notifier_.notify(
      QStringLiteral("Quilldesk"), QStringLiteral("Body"),
      {{QStringLiteral("default"), QStringLiteral("Open")}, {QStringLiteral("do-begin"), QStringLiteral("Do Begin")}},
      {{QStringLiteral("reminder"), true}}, [&shown](bool ok) { shown = ok; });
  EXPECT_FALSE(shown.has_value());  // never inside notify
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 5000));
  EXPECT_TRUE(*shown);
  ASSERT_EQ(server.received().size(), 1u);
  const test::ReceivedNotification& got = server.received().front();
  EXPECT_EQ(got.appName, QStringLiteral("Quilldesk"));
  EXPECT_EQ(got.summary, QStringLiteral("Quilldesk"));
  EXPECT_EQ(got.body, QStringLiteral("Body"));
  // Actions travel as one flat list in which each key is followed by its label, so two actions
  // make four strings.
  EXPECT_EQ(got.actions, (QStringList{"default", "Open", "do-begin", "Do Begin"}));
  EXPECT_EQ(got.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.quilldesk.Quilldesk"));
}

TEST_F(NotifierTest, ActionInvokedHandsBackThePayloadOfThatNotification) {
  test::TestNotificationServer server;
  ASSERT_TRUE(server.start());
  QSignalSpy activated(&notifier_, &Notifier::activated);
  int answered = 0;
  notifier_.notify("A", "", {}, {{QStringLiteral("reminder"), true}}, [&](bool) { ++answered; });
  notifier_.notify("B", "", {}, {{QStringLiteral("uid"), QStringLiteral("U-1")}}, [&](bool) { ++answered; });
  // The server assigns the ids, and the notifier learns them from the replies. Both replies must
  // be in before a click can be matched to a payload.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 5000));
  ASSERT_EQ(server.received().size(), 2u);

  // The second notification is clicked first, so handing out payloads in order of showing would
  // fail.
  server.invoke(server.received()[1].id, QStringLiteral("default"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 5000));
  EXPECT_EQ(activated[0][0].toMap(), (QVariantMap{{QStringLiteral("uid"), QStringLiteral("U-1")}}));
  EXPECT_EQ(activated[0][1].toString(), QStringLiteral("default"));

  server.invoke(server.received()[0].id, QStringLiteral("do-begin"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 2; }, 5000));
  EXPECT_EQ(activated[1][0].toMap(), (QVariantMap{{QStringLiteral("reminder"), true}}));

  // An id the notifier never showed is another program's notification.
  server.invoke(999, QStringLiteral("default"));
  // There is no event to wait for when nothing should happen, so a fixed time is given for a wrong
  // signal to arrive.
  QTest::qWait(200);
  EXPECT_EQ(activated.count(), 2);
}

TEST_F(NotifierTest, ActionSignalsFromAnotherClientThanTheServerAreIgnored) {
  test::TestNotificationServer server;
  ASSERT_TRUE(server.start());
  QSignalSpy activated(&notifier_, &Notifier::activated);
  bool answered = false;
  notifier_.notify("A", "", {}, {{QStringLiteral("reminder"), true}}, [&](bool) { answered = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));

  // A connection with its own name gets its own address on the bus, so the notifier sees a
  // different sender although both live in this process.
  QDBusConnection intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
  QDBusMessage fake =
      QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                 QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
  // The id is that of a notification really shown, which leaves the sender as the one thing that
  // differs from a genuine click.
  fake << server.received()[0].id << QStringLiteral("default");
  ASSERT_TRUE(intruder.send(fake));
  QTest::qWait(300);
  EXPECT_EQ(activated.count(), 0);
  // Qt keeps a named connection open until it is disconnected by that name.
  QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
}

TEST_F(NotifierTest, WithoutServerEachNotificationFailsSoonWithOneWarning) {
  QStringList warnings;
  // The handler writes to a local list, so it has to be removed before that list goes out of
  // scope.
  const int handler = LumoLog::shared().addHandler([&warnings](const LogLine& line) {
    if (line.level == kLogWarning) warnings << line.message;
  });
  std::vector<bool> results;
  for (int i = 0; i < 2; ++i) notifier_.notify("A", "", {}, {}, [&results](bool shown) { results.push_back(shown); });
  // The bus answers for a missing name at once; well inside the call timeout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == size_t(2); }, Notifier::kCallTimeoutMs));
  LumoLog::shared().removeHandler(handler);
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  // Both calls report false, but the warning is logged once for the two of them.
  EXPECT_EQ(warnings.filter(QStringLiteral("Notifications are not shown")).size(), 1);
}

TEST(NotifierWithoutBus, FailsAtOnceWithoutASessionBus) {
  // Building a QDBusConnection from an unknown name opens nothing. It gives a connection object
  // that is not connected.
  Notifier notifier(QDBusConnection(QStringLiteral("never-connected")), "Quilldesk", "org.quilldesk.Quilldesk");
  std::optional<bool> shown;
  notifier.notify("A", "", {}, {}, [&shown](bool ok) { shown = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 1000));
  EXPECT_FALSE(*shown);
}

}  // namespace
}  // namespace qd
