/*
 * Runs the updater against a local feed server and judges it by the requests that arrive and the
 * signals it emits. The fixture stores the server's address in the defaults before any updater is
 * made, because creation reads it and may already send the first check. Requests and answers need
 * the Qt event loop, so the tests spin it with qWaitFor, and where nothing must happen they wait a
 * short while and look at the request list. Version ordering is tested directly, and the last test
 * starts the built program as a separate process.
 */
#include "app/shell/updater.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "feed_server.h"
#include "platform/kit/dates.h"
#include "platform/kit/log.h"
#include "platform/kit/user_defaults.h"

namespace qd {
namespace {

BundleInfo release() {
  return {QStringLiteral("org.quilldesk.Quilldesk"), QStringLiteral("1.2"), QStringLiteral("1.2")};
}
BundleInfo betaBuild() {
  return {QStringLiteral("org.quilldesk.Quilldesk"), QStringLiteral("1.2b3"), QStringLiteral("1.2b3")};
}

// Keeps order and duplicates, so tests can compare whole lists: "/updater-linux?rn=x&os=y" gives
// {"rn", "os"}. Without a "?" indexOf gives -1, mid(0) takes the whole target, and the path itself
// counts as a key.
QStringList keysOf(const QByteArray& target) {
  QStringList keys;
  for (const QByteArray& item : target.mid(target.indexOf('?') + 1).split('&'))
    keys << QString::fromLatin1(item.split('=').first());
  return keys;
}

// Splits before decoding, so an escaped "&" or "=" inside a value cannot cut it short. Only
// percent escapes are undone; a "+" stays a plus. The text "<missing>" tells an absent key from an
// empty value.
QString valueOf(const QByteArray& target, const char* key) {
  for (const QByteArray& item : target.mid(target.indexOf('?') + 1).split('&')) {
    const QList<QByteArray> parts = item.split('=');
    if (parts.first() == key) return QString::fromUtf8(QByteArray::fromPercentEncoding(parts.value(1)));
  }
  return QStringLiteral("<missing>");
}

QByteArray pathOf(const QByteArray& target) { return target.left(target.indexOf('?')); }

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(server_.listen());
    // The default feed offers 1.1, older than the 1.2 of release(), so a test that sets no other
    // answer ends in upToDate.
    server_.setAnswer(test::FeedServer::Answer::Feed, test::feedWithItems({{"1.1", "1.1"}}));
    defaults_.setValue(Updater::kFeedHostKey, Value(server_.host()));
  }

  std::unique_ptr<Updater> make(const BundleInfo& bundle) { return Updater::create(bundle, defaults_); }
  // Waits for the n-th request and the updater's answer to it.
  bool waitForRequests(size_t n) {
    // The server's list keeps growing for the whole test, so n is a running total and not a count
    // since the last call. Tests that need the outcome wait on a signal spy.
    return QTest::qWaitFor([&] { return server_.requests().size() >= n; }, 10000);
  }

  // Declared before defaults_, whose initializer takes its file path from this directory.
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("defaults.ini"))};
  test::FeedServer server_;
};

TEST_F(UpdaterTest, NoFeedHostMeansNoUpdater) {
  defaults_.setValue(Updater::kFeedHostKey, Value(""));
  EXPECT_EQ(make(release()), nullptr);
  // An absent request cannot be waited for, so a wrongly sent one gets a moment to arrive.
  QTest::qWait(100);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdaterTest, CreationChecksTheReleaseFeedWithEightParametersInOrder) {
  auto updater = make(release());
  ASSERT_TRUE(updater);
  EXPECT_EQ(updater->checkInterval(), 240);
  ASSERT_TRUE(waitForRequests(1));
  const test::FeedRequest& request = server_.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(pathOf(request.target), "/updater-linux");
  EXPECT_EQ(keysOf(request.target), (QStringList{"rn", "os", "lang", "locale", "regio", "model", "version", "build"}));
  // "+" is sent escaped, so the server does not read a blank.
  EXPECT_TRUE(request.target.contains("rn=org.quilldesk.Quilldesk%401.2%2B1.2")) << request.target.toStdString();
  EXPECT_EQ(valueOf(request.target, "rn"), QStringLiteral("org.quilldesk.Quilldesk@1.2+1.2"));
  EXPECT_EQ(valueOf(request.target, "os"), QSysInfo::kernelVersion());
  EXPECT_EQ(valueOf(request.target, "version"), QStringLiteral("1.2"));
  EXPECT_EQ(request.userAgent, "org.quilldesk.Quilldesk@1.2+1.2");
}

TEST_F(UpdaterTest, AClientIdIsTheNinthParameter) {
  // The blank makes this a test of escaping: sent as "+", it would come back from valueOf as
  // "C-42++x".
  defaults_.setValue(QStringLiteral("cid"), Value("C-42 +x"));
  auto updater = make(release());
  ASSERT_TRUE(waitForRequests(1));
  const QStringList keys = keysOf(server_.requests().front().target);
  ASSERT_EQ(keys.size(), 9);
  EXPECT_EQ(keys.last(), QStringLiteral("cid"));
  EXPECT_EQ(valueOf(server_.requests().front().target, "cid"), QStringLiteral("C-42 +x"));
}

TEST_F(UpdaterTest, MissingVersionsTakeTheirFallbacks) {
  auto updater = make({QStringLiteral("org.quilldesk.Quilldesk"), std::nullopt, std::nullopt});
  // In the name the missing parts are simply empty around "@" and "+", while the query parameters
  // below take "0.0" and "0".
  EXPECT_EQ(updater->releaseName(), QStringLiteral("org.quilldesk.Quilldesk@+"));
  ASSERT_TRUE(waitForRequests(1));
  EXPECT_EQ(valueOf(server_.requests().front().target, "version"), QStringLiteral("0.0"));
  EXPECT_EQ(valueOf(server_.requests().front().target, "build"), QStringLiteral("0"));
}

TEST_F(UpdaterTest, BetaBuildReadsTheBetaFeedEverywhereAndChecksEveryMinute) {
  QStringList lines;
  // The handler refers to the local list, and is attached only around creation, which is when the
  // debug line is logged.
  const int handler = LumoLog::shared().addHandler([&lines](const LogLine& line) { lines << line.message; });
  auto updater = make(betaBuild());
  LumoLog::shared().removeHandler(handler);
  EXPECT_EQ(updater->checkInterval(), 60);
  EXPECT_FALSE(lines.filter(QStringLiteral("You may toggle additional debug features")).isEmpty());
  EXPECT_EQ(updater->feedURL(), updater->updateBetaURL());
  QSignalSpy answered(updater.get(), &Updater::upToDate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.count() == 1; }, 10000));
  EXPECT_EQ(pathOf(server_.requests()[0].target), "/updater-linux-beta");
  // Setting the release feed has no effect here: the beta build's feed URL stays the beta one.
  updater->setFeedURL(updater->updateURL());
  EXPECT_EQ(updater->feedURL(), updater->updateBetaURL());
  // The pane's button asks for the release feed; a beta build still checks the beta one.
  updater->check(false);
  ASSERT_TRUE(waitForRequests(2));
  EXPECT_EQ(pathOf(server_.requests()[1].target), "/updater-linux-beta");
}

TEST_F(UpdaterTest, BetaCommandChecksTheBetaFeedOnceThenTheReleaseFeedAgain) {
  auto updater = make(release());
  ASSERT_TRUE(waitForRequests(1));
  QSignalSpy answered(updater.get(), &Updater::upToDate);
  // The check made at creation must be over first, so that the next request and the second
  // upToDate belong to the beta command.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.count() == 1; }, 10000));

  updater->qyCheckForBetaUpdates();
  ASSERT_TRUE(waitForRequests(2));
  EXPECT_EQ(pathOf(server_.requests()[1].target), "/updater-linux-beta");
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.count() == 2; }, 10000));
  // The switch to the beta feed lasts for one check: once its answer is reported, the feed is the
  // release one again.
  EXPECT_EQ(updater->feedURL(), updater->updateURL());

  // The next automatic check, once an hour has passed, reads the release feed.
  Clock::setNowForTesting(Clock::now().addSecs(Updater::kMinimumAutomaticIntervalSeconds + 1));
  updater->checkInBackground();
  // The clock is shared by the whole process, so it goes back before the assertion, which would
  // leave the test on failure. The updater has to decide whether a check is due within the call
  // above.
  Clock::resetForTesting();
  ASSERT_TRUE(waitForRequests(3));
  EXPECT_EQ(pathOf(server_.requests()[2].target), "/updater-linux");
}

TEST_F(UpdaterTest, BetaSwitchedOnWhileRunningChangesTheFeedButNotTheInterval) {
  auto updater = make(release());
  defaults_.setValue(QStringLiteral("Beta"), Value(true));
  // The feed follows the setting as it is now, whereas the interval keeps the 240 chosen at
  // creation.
  EXPECT_EQ(updater->feedURL(), updater->updateBetaURL());
  EXPECT_EQ(updater->checkInterval(), 240);
}

TEST_F(UpdaterTest, AutomaticChecksKeepAnHourApartAcrossLaunches) {
  // Stands for an earlier launch that checked ten minutes ago, too recent for another automatic
  // check.
  defaults_.setValue(Updater::kLastCheckKey, Value(Clock::nowUtc().addSecs(-600)));
  auto updater = make(release());
  QTest::qWait(300);
  EXPECT_TRUE(server_.requests().empty());
  // What the user asks for is checked at once.
  updater->qyCheckForUpdates();
  ASSERT_TRUE(waitForRequests(1));
}

TEST_F(UpdaterTest, FeedsGiveANoticeOnlyForANewerRelease) {
  struct Case {
    const char* name;
    test::FeedServer::Answer answer;
    QByteArray body;
    const char* outcome;  // "found", "current" or "failed"
  };
  // A well-formed feed with a newer release, padded with blanks that XML allows at the end. It
  // exceeds the limit by the length of the feed itself, so only the size can make it fail; without
  // the limit the outcome would be "found".
  const QByteArray oversize = test::feedWithItems({{"9.9", "9.9"}}) + QByteArray(Updater::kMaximumFeedBytes, ' ');
  // The installed version is 1.2 throughout. In "newer" the 1.3 comes second, after an older 1.1,
  // so stopping at the first item would miss it. 1.2b1 sorts before 1.2 and is no update.
  const Case cases[] = {
      {"newer", test::FeedServer::Answer::Feed, test::feedWithItems({{"1.1", "1.1"}, {"1.3", "1.3"}}), "found"},
      {"equal", test::FeedServer::Answer::Feed, test::feedWithItems({{"1.2", "1.2"}}), "current"},
      {"beta before its release", test::FeedServer::Answer::Feed, test::feedWithItems({{"1.2b1", "1.2b1"}}), "current"},
      {"empty channel", test::FeedServer::Answer::Feed, test::feedWithItems({}), "current"},
      {"malformed", test::FeedServer::Answer::Feed, "<rss><channel><item><version>2.0", "failed"},
      {"no rss", test::FeedServer::Answer::Feed, "<html>down for maintenance</html>", "failed"},
      {"item without version", test::FeedServer::Answer::Feed,
       "<rss><channel><item><link>https://quilldesk.example/</link></item></channel></rss>", "failed"},
      {"script link", test::FeedServer::Answer::Feed,
       "<rss><channel><item><version>2.0</version><link>javascript:alert(1)</link></item></channel></rss>", "failed"},
      {"oversize", test::FeedServer::Answer::Feed, oversize, "failed"},
      {"not found", test::FeedServer::Answer::NotFound, {}, "failed"},
      {"redirect", test::FeedServer::Answer::Redirect, {}, "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.setAnswer(c.answer, c.body);
    // The previous case has just stored a check time, which would hold back this case's automatic
    // check for an hour.
    defaults_.remove(Updater::kLastCheckKey);
    // Requests of earlier cases stay in the list, so this case is measured from here.
    const size_t before = server_.requests().size();
    auto updater = make(release());
    QSignalSpy found(updater.get(), &Updater::updateFound);
    QSignalSpy current(updater.get(), &Updater::upToDate);
    QSignalSpy failed(updater.get(), &Updater::checkFailed);
    // The three counts are added up, so whichever outcome comes first ends the wait, and a wrong
    // one shows up as a mismatch below instead of a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.count() + current.count() + failed.count() == 1; }, 10000));
    const QString outcome = found.count() ? "found" : current.count() ? "current" : "failed";
    EXPECT_EQ(outcome, QLatin1String(c.outcome));
    if (found.count()) {
      const UpdateFeedItem item = found[0][0].value<UpdateFeedItem>();
      EXPECT_EQ(item.shortVersion, QStringLiteral("1.3"));
      EXPECT_EQ(item.link, QUrl(QStringLiteral("https://quilldesk.example/releases/1.3")));
      EXPECT_FALSE(found[0][1].toBool());  // a background check
    }
    // Only the feed is ever asked for: no redirect followed, nothing downloaded.
    QTest::qWait(50);
    EXPECT_EQ(server_.requests().size(), before + 1);
  }
}

TEST_F(UpdaterTest, ASilentServerTimesOutAndTheUserIsTold) {
  server_.setAnswer(test::FeedServer::Answer::Silence);
  // A check time of now keeps creation from sending its own check, so the one failure counted
  // below comes from the user's command.
  defaults_.setValue(Updater::kLastCheckKey, Value(Clock::nowUtc()));
  auto updater = make(release());
  // Set before the command, so that the request it starts takes the short timeout.
  updater->setTransferTimeout(300);
  QSignalSpy failed(updater.get(), &Updater::checkFailed);
  updater->qyCheckForUpdates();
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 10000));
  // The second argument is true because the user asked; for a background check updateFound carries
  // false in the same place.
  EXPECT_TRUE(failed[0][1].toBool());
}

TEST(UpdaterVersions, PreReleasesSortBeforeTheirRelease) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Numbers compare as numbers, so 1.10 is above 1.9, and a missing part counts as zero, so 1.2
  // equals 1.2.0. Pre-releases go a, b, rc, then the release. The leading numbers decide first:
  // 2.0b1 is above 1.9.9.
  const Case cases[] = {
      {"1.2b1", "1.2", -1}, {"1.2b1", "1.2b2", -1}, {"1.2a9", "1.2b1", -1}, {"1.2b3", "1.2rc1", -1},
      {"1.10", "1.9", 1},   {"1.2", "1.2.0", 0},    {"1.2.1", "1.2", 1},    {"2.0b1", "1.9.9", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, which catches a comparison that handles a suffix
    // on one side only.
    EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

// The whole program, started as a user starts it, with a feed host on loopback.
TEST_F(UpdaterTest, AStartedProgramAsksTheReleaseFeedAndNothingElse) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString defaultsFile = home.filePath(QStringLiteral("defaults.ini"));
  // The program learns the server's address from this file, so it has to be written before the
  // start.
  UserDefaults(defaultsFile).setValue(Updater::kFeedHostKey, Value(server_.host()));
  // Starts from the real environment, then moves home, data, configuration and defaults into the
  // temporary directory, so the run neither reads nor changes the user's own. The offscreen
  // platform needs no display.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("QUILLDESK_DEFAULTS_FILE"), defaultsFile);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(QUILLDESK_BINARY), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  // Kept and asserted only after the program has been killed, so its error output can go into the
  // failure message.
  const bool asked = waitForRequests(1);
  // Leaves time for a second request, which the exact count below would catch.
  QTest::qWait(500);
  program.kill();
  program.waitForFinished(10000);
  ASSERT_TRUE(asked) << program.readAllStandardError().toStdString();
  ASSERT_EQ(server_.requests().size(), 1u);
  const QByteArray& target = server_.requests().front().target;
  EXPECT_EQ(pathOf(target), "/updater-linux");
  const QStringList keys = keysOf(target);
  // A client id may follow as a ninth parameter, so only the first eight are compared.
  ASSERT_GE(keys.size(), 8);
  EXPECT_EQ(keys.mid(0, 8), (QStringList{"rn", "os", "lang", "locale", "regio", "model", "version", "build"}));
}

}  // namespace
}  // namespace qd
