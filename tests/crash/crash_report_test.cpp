/*
 * Drives crash reporting from end to end. Child processes of this same test program crash or hang
 * and leave run records; a manager made on the same temporary folder turns such records and logged
 * errors into events and posts them to a loopback server. The fixture ties this together: run
 * records lie in one subfolder, undelivered events in another, and the consent recorder notes each
 * question and supplies the answer. Tests with two managers in turn play two starts of the program
 * on one folder.
 */
#include <gtest/gtest.h>

#include "crash_support.h"
#include "loopback_http_server.h"

#include "app/crash/crash_record.h"
#include "app/crash/lumo_app_delegate.h"
#include "app/crash/lumo_manager.h"
#include "foundation/json.h"
#include "foundation/logger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/wait.h>

namespace qd {
namespace {

using testing::ConsentRecorder;
using testing::LoopbackHttpServer;

class CrashReportTest : public ::testing::Test {
 protected:
  // Runs after the managers local to the test body are gone and before folder_ is deleted with the
  // fixture, so the record is closed while its folder still exists.
  void TearDown() override { CrashRecord::markCleanExit(); }

  QString runFolder() const { return folder_.filePath(QStringLiteral("runs")); }
  QString pendingFolder() const { return folder_.filePath(QStringLiteral("pending")); }
  // The part before the @ is the key and the path is the project. The first posting test checks
  // both: 42 comes back in the request path and the key in the x-crash-auth header.
  QString dsnFor(quint16 port) const {
    return QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/42").arg(port);
  }
  QStringList pendingEvents() const { return QDir(pendingFolder()).entryList({QStringLiteral("*.json")}, QDir::Files); }

  // A body that does not parse becomes a default Value, so an empty optional is never read.
  static Value bodyOf(const testing::HttpRequest& request) { return parseJSON(request.body).value_or(Value()); }

  QTemporaryDir folder_;
  LoopbackHttpServer server_;
  ConsentRecorder consent_;
};

TEST_F(CrashReportTest, ChildDiesOfItsSignalAndLeavesARecordWithFrames) {
  // A real SIGSEGV would end the test runner too, so the program starts itself again with a flag
  // and the folder for the record.
  const pid_t child = testing::spawnProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), runFolder()});
  ASSERT_GT(child, 0);
  const int status = testing::waitForChild(child);
  // The child must die of the signal itself; ending with an exit code after writing its record
  // would fail here. WTERMSIG means something only once this holds.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  const std::vector<PastRun> runs = CrashRecord::collectPastRuns(runFolder());
  // An assertion rather than an expectation, since runs[0] is read below.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].pid, child);
  EXPECT_EQ(runs[0].release, QStringLiteral("test@1+1"));
  EXPECT_EQ(runs[0].signal, SIGSEGV);
  EXPECT_EQ(runs[0].signalName, QStringLiteral("SIGSEGV"));
  EXPECT_EQ(runs[0].faultAddress, QStringLiteral("0x0"));
  EXPECT_GE(runs[0].frames.size(), 2);
  EXPECT_FALSE(runs[0].modules.isEmpty());
  // The summary joins the signal's number, name and fault address; SIGSEGV is 11 on Linux.
  EXPECT_EQ(runs[0].summary(), QStringLiteral("11 SIGSEGV at 0x0"));
  EXPECT_TRUE(CrashRecord::collectPastRuns(runFolder()).empty()) << "a record is read once";
}

TEST_F(CrashReportTest, LastRunsCrashIsOfferedOnceAndPostedOnce) {
  const pid_t child = testing::spawnProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), runFolder()});
  testing::waitForChild(child);

  // The manager is given the parent folder, while the child wrote into its "runs" subfolder. The
  // record is found only if the manager looks in that same place.
  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->configureWithCrashReporterDSN(dsnFor(server_.port()), QString(), {});
  EXPECT_TRUE(manager->didCrashLastTime());
  EXPECT_TRUE(testing::currentLogText().contains(QStringLiteral("Did crash last time")));
  ASSERT_TRUE(server_.waitForRequests(1));
  manager->flush();
  // Leaves time for a second post and lets the event loop handle it, so that the request count
  // below can catch a duplicate.
  QThread::msleep(200);
  QCoreApplication::processEvents();

  EXPECT_EQ(consent_.asked, QStringList{QStringLiteral("Quilldesk crashed in the previous run")});
  ASSERT_EQ(server_.requests().size(), 1u);
  const testing::HttpRequest& request = server_.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/42/store/");
  EXPECT_EQ(request.header("x-crash-auth"), "key=0123456789abcdef0123456789abcdef");
  const Value event = bodyOf(request);
  EXPECT_EQ(event["message"].toString(), QStringLiteral("Quilldesk crashed in the previous run"));
  // The expected release is that of the process doing the reporting.
  EXPECT_EQ(event["release"].toString(), LumoManager::releaseID());
  EXPECT_EQ(event["environment"].toString(), QStringLiteral("linux"));
  EXPECT_EQ(event["crash"]["signalName"].toString(), QStringLiteral("SIGSEGV"));
  EXPECT_GE(event["crash"]["frames"].size(), 2u);
  EXPECT_TRUE(pendingEvents().isEmpty()) << "a delivered event is not kept";
}

TEST_F(CrashReportTest, KilledRunCountsAsCrashedWhileALiveOneIsLeftAlone) {
  const pid_t child = testing::spawnProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--hang-child"), runFolder()});
  // The test must stop here if the start failed: kill with a pid of -1 would signal every process
  // the user may signal, and 0 the whole process group.
  ASSERT_GT(child, 0);
  QDeadlineTimer deadline(10000);
  // The child must have opened its record before it is killed, or there would be nothing to
  // collect. If ten seconds pass without one, the file count below fails.
  while (QDir(runFolder()).entryList({QStringLiteral("*.run")}, QDir::Files).isEmpty() && !deadline.hasExpired()) {
    QThread::msleep(20);
  }
  EXPECT_TRUE(CrashRecord::collectPastRuns(runFolder()).empty()) << "the record of a running instance";
  // Collecting must also leave the running child's file in place, since the second collection
  // below depends on it.
  EXPECT_EQ(QDir(runFolder()).entryList({QStringLiteral("*.run")}, QDir::Files).size(), 1);

  kill(child, SIGKILL);
  testing::waitForChild(child);
  const std::vector<PastRun> runs = CrashRecord::collectPastRuns(runFolder());
  ASSERT_EQ(runs.size(), 1u);
  // SIGKILL cannot be caught, so the child had no chance to note a signal. The record is merely
  // left unclosed, and the summary has no number or name to give.
  EXPECT_FALSE(runs[0].endedBySignal());
  EXPECT_EQ(runs[0].summary(), QStringLiteral("ended unexpectedly"));

  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->configureWithCrashReporterDSN(QString(), QString(), {});
  // The collection above consumed the record, so a manager on the same folder finds no crash.
  EXPECT_FALSE(manager->didCrashLastTime()) << "that record was taken already";
}

TEST_F(CrashReportTest, TheSameErrorAsksOnceAndPostsOnce) {
  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->configureWithCrashReporterDSN(dsnFor(server_.port()), QString(), {});
  // The two calls stand on different lines, so events must count as the same even when their
  // source lines differ.
  LumoLogger::log().error(QStringLiteral("The disk is full"));
  LumoLogger::log().error(QStringLiteral("The disk is full"));
  // The server answers on this thread, so it is served before the reporter is waited for.
  ASSERT_TRUE(server_.waitForRequests(1));
  manager->flush();
  // Gives an unwanted second post 300 ms to arrive. The result is ignored, because running out of
  // time is the good case; the count below decides.
  server_.waitForRequests(2, 300);

  EXPECT_EQ(consent_.asked, QStringList{QStringLiteral("The disk is full")});
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(bodyOf(server_.requests()[0])["level"].toString(), QStringLiteral("error"));
  EXPECT_TRUE(testing::currentLogText().contains(QStringLiteral("Do not send, already seen")));
}

TEST_F(CrashReportTest, CancelSendsNothing) {
  consent_.answer = ConsentAnswer::Cancel;
  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->configureWithCrashReporterDSN(dsnFor(server_.port()), QString(), {});
  LumoLogger::log().error(QStringLiteral("Declined error"));
  // No request is due, so flush can come first here without the server having to answer it.
  manager->flush();
  server_.waitForRequests(1, 300);

  EXPECT_EQ(consent_.asked.size(), 1);
  EXPECT_TRUE(server_.requests().empty());
  // A declined event must not be kept either, or a later start could post it after all.
  EXPECT_TRUE(pendingEvents().isEmpty());
  EXPECT_TRUE(testing::currentLogText().contains(QStringLiteral("Will NOT send bug report with eventId=")));
}

// The service refuses with an error status rather than being a port closed just before: under
// a parallel run another test's server could take that port in between and accept the event.
TEST_F(CrashReportTest, AnEventTheServiceDidNotTakeIsPostedAtTheNextStart) {
  LoopbackHttpServer refusing;
  refusing.setStatus(503);
  {
    // The inner scope is the first run: its manager is destroyed before the second one is made on
    // the same folder.
    std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
    manager->configureWithCrashReporterDSN(dsnFor(refusing.port()), QString(), {});
    LumoLogger::log().error(QStringLiteral("Error while offline"));
    ASSERT_TRUE(refusing.waitForRequests(1));
    manager->flush();
  }
  EXPECT_EQ(bodyOf(refusing.requests()[0])["message"].toString(), QStringLiteral("Error while offline"));
  // The request did arrive, but the 503 means the event was not accepted, so its file has to stay.
  EXPECT_EQ(pendingEvents().size(), 1);
  // Closes the first run's record, so that the next manager stands for a fresh start after a clean
  // exit.
  CrashRecord::markCleanExit();

  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->configureWithCrashReporterDSN(dsnFor(server_.port()), QString(), {});
  ASSERT_TRUE(server_.waitForRequests(1));
  manager->flush();
  EXPECT_EQ(bodyOf(server_.requests()[0])["message"].toString(), QStringLiteral("Error while offline"));
  // Both managers share consent_, so a size of 1 covers both starts: the question came in the
  // first, and the second posted without asking.
  EXPECT_EQ(consent_.asked.size(), 1) << "consent given once is not asked again";
  EXPECT_TRUE(pendingEvents().isEmpty());
}

TEST_F(CrashReportTest, WithoutAServiceEventsWaitUnaskedUntilOneIsSet) {
  {
    std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
    // An empty DSN stands for having no service. The error is still written to the pending folder,
    // but nobody is asked about it yet.
    manager->configureWithCrashReporterDSN(QString(), QString(), {});
    LumoLogger::log().error(QStringLiteral("Error without a service"));
    manager->flush();
  }
  EXPECT_TRUE(consent_.asked.isEmpty());
  EXPECT_EQ(pendingEvents().size(), 1);
  CrashRecord::markCleanExit();

  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->configureWithCrashReporterDSN(dsnFor(server_.port()), QString(), {});
  ASSERT_TRUE(server_.waitForRequests(1));
  manager->flush();
  // The question comes only now, in the second run, and its text comes from the stored event, as
  // this run logged no error of its own.
  EXPECT_EQ(consent_.asked, QStringList{QStringLiteral("Error without a service")});
  EXPECT_EQ(bodyOf(server_.requests()[0])["message"].toString(), QStringLiteral("Error without a service"));
}

TEST_F(CrashReportTest, LogLinesBecomeBreadcrumbsByLevel) {
  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->configureWithCrashReporterDSN(dsnFor(server_.port()), QString(), {});
  // With the warning and the error this makes 122 lines that count, as debug and trace are left
  // out. The last hundred are steps 22 to 119, the warning and the error, at places 0 to 97, 98
  // and 99.
  for (int i = 0; i < 120; ++i) LumoLogger::log().info(QStringLiteral("step %1").arg(i));
  LumoLogger::log().log(QStringLiteral("debug detail"), kLogDebug);
  LumoLogger::log().trace(QStringLiteral("trace detail"));
  LumoLogger::log().warn(QStringLiteral("a warning"));
  // Must stay directly above the error call: a line put between the two would make the expected
  // number wrong.
  const int errorLine = __LINE__ + 1;
  LumoLogger::log().error(QStringLiteral("the error"));
  ASSERT_TRUE(server_.waitForRequests(1));

  const Value crumbs = bodyOf(server_.requests()[0])["breadcrumbs"];
  ASSERT_EQ(crumbs.size(), 100u) << "the last hundred are kept";
  for (const Value& crumb : crumbs.toArray()) {
    EXPECT_NE(crumb["data"]["message"].toString(), QStringLiteral("debug detail"));
    EXPECT_NE(crumb["data"]["message"].toString(), QStringLiteral("trace detail"));
    EXPECT_EQ(crumb["category"].toString(), QStringLiteral("log"));
  }
  // The error is itself the last breadcrumb, so it is recorded before the event's list is taken.
  const Value& last = crumbs.at(99);
  EXPECT_EQ(last["level"].toString(), QStringLiteral("error"));
  EXPECT_EQ(last["data"]["file"].toString(), QStringLiteral("<crash_report_test.cpp:%1>").arg(errorLine));
  EXPECT_EQ(crumbs.at(98)["level"].toString(), QStringLiteral("warning"));
  EXPECT_EQ(crumbs.at(97)["level"].toString(), QStringLiteral("info"));
}

TEST_F(CrashReportTest, ConsentAskedFromAWorkerThreadGetsTheMainThreadsAnswer) {
  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  // -1 means no answer yet, 0 refused and 1 agreed. It is atomic because the worker writes it
  // while this thread polls it.
  std::atomic<int> result = -1;
  std::thread worker([&] { result = manager->askUserConsentWithMessage(QStringLiteral("from a worker")) ? 1 : 0; });
  // The question is answered on the main thread, so this thread has to keep its event loop running
  // while the worker waits. Joining at once would leave both waiting for each other.
  QDeadlineTimer deadline(10000);
  while (result < 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  worker.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(consent_.asked, QStringList{QStringLiteral("from a worker")});
}

TEST_F(CrashReportTest, SendWithCommentIsOfferedOnlyByADelegateWithASupportForm) {
  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  manager->askUserConsentWithMessage(QStringLiteral("no delegate"));
  testing::TestAppDelegate delegate(*manager);
  manager->setAppDelegate(&delegate);
  manager->askUserConsentWithMessage(QStringLiteral("with a form"));
  // Changed after the delegate was set, so the manager must ask the delegate at each question
  // instead of remembering its first reply.
  delegate.hasSupportForm = false;
  manager->askUserConsentWithMessage(QStringLiteral("without a form"));
  // One entry for each question in order: no delegate, a delegate with a form, and the same
  // delegate without one.
  EXPECT_EQ(consent_.offeredComment, (std::vector<bool>{false, true, false}));
}

TEST_F(CrashReportTest, BaseHooksThrowTheirTexts) {
  std::unique_ptr<LumoManager> manager = consent_.makeManager(folder_.path());
  LumoAppDelegate base(*manager);
  // Each call is paired with the exact text it must throw, so a hook whose text names another hook
  // fails too.
  const std::vector<std::pair<std::function<void()>, std::string>> hooks = {
      {[&] { base.crashReporterDSN(); }, "crashReporterDSN missing"},
      {[&] { base.crashReporterURL(); }, "crashReporterURL missing"},
      {[&] { base.githubProjectName(); }, "githubProjectName missing"},
      {[&] { base.murmoProductName(); }, "murmoProductName missing"},
      {[&] { base.murmoFormIdentifier(); }, "murmoFormIdentifier missing"},
  };
  for (const auto& [call, text] : hooks) {
    try {
      call();
      // Reached only when the hook returned normally. An exception of another type is not caught
      // below and fails the test, ending the loop.
      ADD_FAILURE() << text << " did not throw";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), text);
    }
  }
  // These two hooks are optional: the base answers with no tags and no changed subject instead of
  // throwing.
  EXPECT_TRUE(base.crashReporterTags().empty());
  EXPECT_FALSE(base.murmoModifySubject(QStringLiteral("x")).has_value());
}

TEST_F(CrashReportTest, StoreAddressesAreHttpsOrLoopback) {
  // Accepted addresses lose the key and keep host and port, with the project moved into the path.
  // The refused ones are, in order, plain http to a host that is not loopback, a missing key, a
  // project that is not a number, and an empty text; each gives an empty address.
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("https://0123abcd@crash.example.org/17"), QStringLiteral("https://crash.example.org/api/17/store/")},
      {QStringLiteral("http://key@127.0.0.1:9000/3"), QStringLiteral("http://127.0.0.1:9000/api/3/store/")},
      {QStringLiteral("http://key@crash.example.org/3"), QString()},
      {QStringLiteral("https://crash.example.org/3"), QString()},
      {QStringLiteral("https://key@crash.example.org/project"), QString()},
      {QString(), QString()},
  };
  for (const auto& [dsn, store] : cases) {
    EXPECT_EQ(CrashReporter::storeUrlForDsn(dsn).toString(), store) << dsn.toStdString();
  }
}

}  // namespace
}  // namespace qd
