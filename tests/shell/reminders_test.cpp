/*
 * Tests reminders at three levels: reminderDates as a plain calculation from a given time, the
 * Reminders class with its stored dates and notifications, and the built program run with
 * --remind. The class tests set the Clock themselves and then call install or checkDue, so no test
 * waits for a real date. A test server on the session bus counts what is shown. Expected times are
 * written in local time, while the stored texts are in UTC.
 */
#include "app/shell/reminders.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "app/shell/reminder_schedule.h"
#include "platform/kit/dates.h"
#include "platform/kit/notifier.h"
#include "platform/kit/user_defaults.h"
#include "test_notification_server.h"

namespace qd {
namespace {

// The tests run with TZ=Europe/Berlin (see CMakeLists.txt).
QDateTime berlin(int year, int month, int day, int hour = 12, int minute = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

std::vector<QDateTime> at10(std::initializer_list<QDate> days) {
  std::vector<QDateTime> dates;
  for (const QDate& day : days) dates.emplace_back(day, QTime(10, 0));
  return dates;
}

TEST(RemindersSchedule, ThePeriodsOfTheSettings) {
  // 7200 seconds is the two hours of Berlin's summer time. Stopping here gives one clear message
  // instead of a failure in every row of the table.
  ASSERT_EQ(QDateTime(QDate(2024, 7, 1), QTime(10, 0)).offsetFromUtc(), 7200) << "needs TZ=Europe/Berlin";
  struct Case {
    const char* name;
    QDateTime now;
    int period;
    bool atEnd;
    std::vector<QDateTime> expected;
  };
  // Each row expects six dates at 10:00. A date on a weekend moves into the period: 1 June 2024 is
  // a Saturday, so the beginning becomes Monday the 3rd, and 30 June 2024 is a Sunday, so the end
  // becomes Friday the 28th. Public holidays don't count, as 1 January 2025 stays. Weekly
  // reminders fall on Mondays or Fridays.
  const Case cases[] = {
      // 2024-05-15 is a Wednesday.
      {"weekly at the beginning", berlin(2024, 5, 15), 0, false,
       at10({{2024, 5, 20}, {2024, 5, 27}, {2024, 6, 3}, {2024, 6, 10}, {2024, 6, 17}, {2024, 6, 24}})},
      {"weekly at the end", berlin(2024, 5, 15), 0, true,
       at10({{2024, 5, 17}, {2024, 5, 24}, {2024, 5, 31}, {2024, 6, 7}, {2024, 6, 14}, {2024, 6, 21}})},
      // Sunday: tomorrow is the Monday itself.
      {"weekly from a Sunday", berlin(2024, 5, 19, 23, 30), 0, false,
       at10({{2024, 5, 20}, {2024, 5, 27}, {2024, 6, 3}, {2024, 6, 10}, {2024, 6, 17}, {2024, 6, 24}})},
      {"monthly at the beginning", berlin(2024, 5, 15), 1, false,
       at10({{2024, 6, 3}, {2024, 7, 1}, {2024, 8, 1}, {2024, 9, 2}, {2024, 10, 1}, {2024, 11, 1}})},
      {"quarterly at the end", berlin(2024, 5, 15), 2, true,
       at10({{2024, 6, 28}, {2024, 9, 30}, {2024, 12, 31}, {2025, 3, 31}, {2025, 6, 30}, {2025, 9, 30}})},
      {"quarterly at the beginning", berlin(2024, 5, 15), 2, false,
       at10({{2024, 7, 1}, {2024, 10, 1}, {2025, 1, 1}, {2025, 4, 1}, {2025, 7, 1}, {2025, 10, 1}})},
      // Period 3 is every three months as well, by its number.
      {"every three months", berlin(2024, 5, 15), 3, true,
       at10({{2024, 6, 28}, {2024, 9, 30}, {2024, 12, 31}, {2025, 3, 31}, {2025, 6, 30}, {2025, 9, 30}})},
      {"half-yearly at the end", berlin(2024, 5, 15), 6, true,
       at10({{2024, 6, 28}, {2024, 12, 31}, {2025, 6, 30}, {2025, 12, 31}, {2026, 6, 30}, {2026, 12, 31}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reminderDates(c.now, c.period, c.atEnd), c.expected);
  }
}

TEST(RemindersSchedule, TenOClockOnBothSidesOfADaylightSavingChange) {
  // Summer time starts on 2024-03-31 in Berlin.
  const std::vector<QDateTime> dates = reminderDates(berlin(2024, 3, 20), 0, false);
  // Stops the test on a short list, since the lines below index into it.
  ASSERT_EQ(dates.size(), 6u);
  // Steps must be calendar days, not hours: 25 March at 10:00 plus 7 * 24 hours would be 11:00 on
  // 1 April.
  for (const QDateTime& date : dates) EXPECT_EQ(date.toLocalTime().time(), QTime(10, 0));
  EXPECT_EQ(dates[0].toUTC().time(), QTime(9, 0));  // 25 March, winter time
  EXPECT_EQ(dates[1].toUTC().time(), QTime(8, 0));  // 1 April, summer time
  EXPECT_EQ(dates[1], QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
}

class RemindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(server_.start());
    // A Wednesday at 09:00, so with the default weekly period the first date is Monday, 20 May.
    Clock::setNowForTesting(berlin(2024, 5, 15, 9));
  }
  // The set time is shared by the whole process and would carry over into later tests.
  void TearDown() override { Clock::resetForTesting(); }

  // Waits for the notifier's answers, then gives stray ones time to arrive.
  size_t notifiesAfterWaiting(size_t expected) {
    // The result of the wait is ignored, because the returned count tells the caller more: it
    // shows a missing notification as well as one too many. With 0 expected, the condition holds
    // at once and only the fixed 100 ms remain.
    QTest::qWaitFor([&] { return server_.received().size() >= expected; }, 5000);
    QTest::qWait(100);
    return server_.received().size();
  }

  QTemporaryDir dir_;
  // Declared after dir_ and therefore destroyed before it, so the folder still exists as long as
  // the defaults do.
  UserDefaults defaults_{dir_.filePath(QStringLiteral("defaults.ini"))};
  test::TestNotificationServer server_;
  Notifier notifier_{QDBusConnection::sessionBus(), QStringLiteral("Quilldesk"),
                     QStringLiteral("org.quilldesk.Quilldesk")};
};

TEST_F(RemindersTest, InstallStoresTheNextSixAsUtcTexts) {
  Reminders reminders(defaults_, notifier_);
  reminders.install();
  const ValueArray stored = defaults_.arrayValue(kReminderDatesKey);
  ASSERT_EQ(stored.size(), 6u);
  // 10:00 in Berlin is 08:00 UTC in May.
  EXPECT_EQ(stored[0].toString(), QStringLiteral("2024-05-20T08:00:00.000Z"));
  // Nothing was set in the defaults, so this also fixes the initial choice: weekly, at the
  // beginning.
  EXPECT_EQ(reminders.pendingDates(), reminderDates(Clock::now(), 0, false));
  EXPECT_EQ(notifiesAfterWaiting(0), 0u);
}

TEST_F(RemindersTest, SwitchedOffLeavesNothingPendingAndShowsNothing) {
  // A date already past would give a catch-up reminder at launch if reminders were on. Switched
  // off, it must be dropped without a notification, and the key itself goes too.
  defaults_.setValue(kReminderDatesKey, Value(ValueArray{Value("2024-05-01T08:00:00.000Z")}));
  defaults_.setValue(QStringLiteral("ReminderActive"), Value(false));
  Reminders reminders(defaults_, notifier_);
  reminders.install();
  EXPECT_FALSE(defaults_.contains(kReminderDatesKey));
  EXPECT_TRUE(reminders.pendingDates().empty());
  EXPECT_EQ(notifiesAfterWaiting(0), 0u);
}

TEST_F(RemindersTest, DatesPassedWhileClosedGiveOneCatchUpAtLaunch) {
  defaults_.setValue(QStringLiteral("ReminderPeriod"), Value(1));
  // At the fixed time of 15 May, the first two dates have passed and the third has not. Two missed
  // dates still give a single notification.
  defaults_.setValue(kReminderDatesKey,
                     Value(ValueArray{Value("2024-04-01T08:00:00.000Z"), Value("2024-05-01T08:00:00.000Z"),
                                      Value("2024-06-03T08:00:00.000Z")}));
  Reminders reminders(defaults_, notifier_);
  reminders.install();
  ASSERT_EQ(notifiesAfterWaiting(1), 1u);
  const test::ReceivedNotification& got = server_.received().front();
  EXPECT_EQ(got.summary, QStringLiteral("Quilldesk"));
  EXPECT_FALSE(got.body.isEmpty());
  // The list alternates keys and labels, so index 2 is the key of the second action. mid() gives
  // an empty list, not an invalid access, if there are fewer entries.
  EXPECT_EQ(got.actions.mid(2, 1), QStringList{"do-begin"});
  // The schedule is replaced by this launch's six.
  EXPECT_EQ(reminders.pendingDates(), reminderDates(Clock::now(), 1, false));
}

TEST_F(RemindersTest, TheRunningProgramShowsADateOnceItHasPassed) {
  Reminders reminders(defaults_, notifier_);
  reminders.install();
  // A copy taken before checkDue changes the stored dates, used below to set the clock and to
  // compare.
  const std::vector<QDateTime> pending = reminders.pendingDates();

  reminders.checkDue();  // nothing due yet
  EXPECT_EQ(notifiesAfterWaiting(0), 0u);

  Clock::setNowForTesting(pending[0].addSecs(60));
  reminders.checkDue();
  EXPECT_EQ(notifiesAfterWaiting(1), 1u);
  // The date that was shown is removed and the others stay as they were. checkDue adds no new date
  // at the far end.
  EXPECT_EQ(reminders.pendingDates(), std::vector<QDateTime>(pending.begin() + 1, pending.end()));

  // Asleep across two dates: one reminder on waking.
  Clock::setNowForTesting(pending[2].addSecs(60));
  // The dates at index 1 and 2 are both past now. They give one more notification, the second in
  // all, and leave 6 - 1 - 2 = 3 dates.
  reminders.checkDue();
  EXPECT_EQ(notifiesAfterWaiting(2), 2u);
  EXPECT_EQ(reminders.pendingDates().size(), 3u);
}

TEST_F(RemindersTest, ClickingTheReminderHandsBackItsPayload) {
  QSignalSpy activated(&notifier_, &Notifier::activated);
  bool shown = false;
  // showReminder is static and takes the notifier, so no Reminders object or schedule is needed
  // here.
  Reminders::showReminder(notifier_, [&shown](bool ok) { shown = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
  server_.invoke(server_.received().front().id, QStringLiteral("do-begin"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 5000));
  EXPECT_EQ(activated[0][0].toMap(), (QVariantMap{{QStringLiteral("reminder"), true}}));
}

// `quilldesk --remind` as the user's own timer runs it.
int runRemind() {
  QProcess process;
  process.start(QStringLiteral(QUILLDESK_BINARY), {QStringLiteral("--remind")});
  // The negative results mark runs without a normal exit, so they can't be mistaken for the
  // program's own code: -1 for no start, -2 for still running after 20 seconds, -3 for a crash.
  if (!process.waitForStarted(10000)) return -1;
  // The server answers on this thread's event loop, so wait by turning it.
  if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) return -2;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

TEST_F(RemindersTest, RemindCommandShowsOneReminderAndSucceeds) {
  // The child finds the fixture's server over the session bus. The clock set in SetUp doesn't
  // reach it, as that holds for this process alone.
  EXPECT_EQ(runRemind(), 0);
  EXPECT_EQ(notifiesAfterWaiting(1), 1u);
}

// Doesn't use the RemindersTest fixture, because its SetUp would start a server.
TEST(RemindersCommand, FailsWithinSecondsWithoutANotificationServer) {
  QProcess process;
  process.start(QStringLiteral(QUILLDESK_BINARY), {QStringLiteral("--remind")});
  // Blocking is fine, as nothing in this process has to answer. The limit leaves room for one full
  // call timeout plus five seconds to start and exit.
  ASSERT_TRUE(process.waitForFinished(Notifier::kCallTimeoutMs + 5000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains("No notification server"));
}

}  // namespace
}  // namespace qd
