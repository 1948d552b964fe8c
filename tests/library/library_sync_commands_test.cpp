/*
 * Exercises the ways a sync run is started (timer, window activation, by hand) and the forced
 * reopening that discards local storage. The tests observe them from outside, through the engine's
 * count of queued runs, captured log lines and files on disk. Opening a library queues one run
 * itself, so the expected counts start at 1. Engine factory, timer interval, opener and user
 * defaults are shared by the whole process, so the fixture resets them after a test.
 */
#include "library/library_sync_commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTest>

#include "foundation/uid.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "library_test_support.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/log.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "sync/local_storage.h"
#include "sync/sync_data_observer.h"
#include "sync/transaction.h"

namespace qd::testing {
namespace {

using namespace std::chrono_literals;

// The info lines logged while it lives.
class InfoLines {
 public:
  InfoLines() {
    // The handler captures this object, so the destructor has to remove it before the members go.
    id_ = LumoLog::shared().addHandler([this](const LogLine& line) {
      // Guards the list against a line logged on another thread while the test reads it.
      QMutexLocker lock(&mutex_);
      if (line.level <= kLogInfo) lines_ << line.message;
    });
  }
  ~InfoLines() { LumoLog::shared().removeHandler(id_); }
  QStringList matching(const QString& text) const {
    QMutexLocker lock(&mutex_);
    return lines_.filter(text);
  }

 private:
  mutable QMutex mutex_;
  QStringList lines_;
  int id_ = 0;
};

// Opens packages with the sync engine attached, as the program does.
class SyncCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { installLibrarySyncEngine(); }
  void TearDown() override {
    // Anything left set here would leak into the next test. A 20 ms timer, for example, would add
    // runs where a test expects an exact count.
    setLibrarySyncObserverFactory(nullptr);
    setSyncTimerInterval(8000ms);
    installLibraryOpener(nullptr);
    for (const char* key : {"SyncIgnoreTimeInterval", "SyncIgnoreWindowActive"})
      UserDefaults::standard().remove(QString::fromLatin1(key));
  }
  static int64_t runsQueued(VXLedraLibrary& library) {
    // This counts runs when they are queued, not when they finish, so a test can compare it right
    // after a trigger without waiting.
    return syncEngineOf(library.syncObserver())->syncRunsQueued();
  }
};

TEST_F(SyncCommandsTest, TheTimerQueuesRunsWithItsLogLine) {
  InfoLines lines;
  setSyncTimerInterval(20ms);
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  EXPECT_EQ(runsQueued(*library), 1);  // the opening's
  // Three runs are the opening's and two more from the timer, which is why at least two timer
  // lines are expected below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return runsQueued(*library) >= 3; }, 20000));
  EXPECT_GE(lines.matching(library->syncLogPrefix() + QStringLiteral(" sync trigger timer")).size(), 2);
  library->close();
  // Taken after the close, so a tick that came earlier is already counted; only a timer still
  // alive could raise the number while events are processed.
  const qsizetype ticks = lines.matching(QStringLiteral(" sync trigger timer")).size();
  QCoreApplication::processEvents();
  EXPECT_EQ(lines.matching(QStringLiteral(" sync trigger timer")).size(), ticks);  // the timer went with it
}

TEST_F(SyncCommandsTest, ASilencedTimerTickStartsAndLogsNothing) {
  InfoLines lines;
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  UserDefaults::standard().setValue(QStringLiteral("SyncIgnoreTimeInterval"), Value(true));
  // Called directly, so the test need not wait for the real timer. The default is read at the
  // trigger: the same open library syncs again as soon as it is set to false.
  library->triggerTimerSync();
  EXPECT_EQ(runsQueued(*library), 1);
  EXPECT_TRUE(lines.matching(QStringLiteral("sync trigger timer")).isEmpty());
  UserDefaults::standard().setValue(QStringLiteral("SyncIgnoreTimeInterval"), Value(false));
  library->triggerTimerSync();
  EXPECT_EQ(runsQueued(*library), 2);
  library->close();
}

struct ActivationCase {
  const char* name;
  bool ignored;
  // Includes the opening's run: 1 + 2 = 3 when syncing, since the first activation queues nothing,
  // and 1 when ignored.
  int64_t runsAfterThreeActivations;
};

class WindowActivationTest : public SyncCommandsTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(WindowActivationTest, CountsEveryActivationAndSyncsFromTheSecondUnlessSilenced) {
  InfoLines lines;
  UserDefaults::standard().setValue(QStringLiteral("SyncIgnoreWindowActive"), Value(GetParam().ignored));
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  library->triggerWindowActiveSync();
  EXPECT_EQ(runsQueued(*library), 1);  // the first is the window appearing after the opening's run
  library->triggerWindowActiveSync();
  library->triggerWindowActiveSync();
  EXPECT_EQ(library->windowActiveCount(), 3);
  EXPECT_EQ(runsQueued(*library), GetParam().runsAfterThreeActivations);
  // A silenced activation is still counted and logged, unlike a silenced timer tick, which leaves
  // no line.
  EXPECT_EQ(lines.matching(library->syncLogPrefix() + QStringLiteral(" sync trigger window active")).size(), 3);
  library->close();
}

INSTANTIATE_TEST_SUITE_P(SyncIgnoreWindowActive, WindowActivationTest,
                         ::testing::Values(ActivationCase{"syncing", false, 3}, ActivationCase{"ignored", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncCommandsTest, SyncNowQueuesARunAndWithoutObserverOnlyLogs) {
  InfoLines lines;
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  library->doSync();
  EXPECT_EQ(runsQueued(*library), 2);
  EXPECT_EQ(lines.matching(library->syncLogPrefix() + QStringLiteral(" sync trigger manually")).size(), 1);
  library->close();

  // A library created without a package has no sync observer, so doSync can only write its line.
  std::shared_ptr<VXLedraLibrary> unread = VXLedraLibrary::create();
  unread->doSync();
  unread->doSyncFull();  // no package: nothing to rebuild
  EXPECT_EQ(lines.matching(unread->syncLogPrefix() + QStringLiteral(" sync trigger manually")).size(), 1);
  // A full sync closes the library before rebuilding it; the absent line shows that it returned
  // before that step.
  EXPECT_TRUE(lines.matching(unread->logPrefix() + QStringLiteral(" will close")).isEmpty());
}

// What openLedraLibrary does to this device's local storage before the opener gets the URL.
struct ReopenCase {
  const char* name;
  bool force;
  // The local storage is found by the workspace id in the info file, so without that file the
  // storage is not known.
  bool removeInfoFile;
  bool storageStays;
  // Text expected in exactly one log line; the check is skipped for a case that gives none.
  const char* logged;
};

class OpenLedraLibraryTest : public SyncCommandsTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(OpenLedraLibraryTest, DeletesTheLocalStorageOnlyWhenForcedAndKnown) {
  const ReopenCase& c = GetParam();
  InfoLines lines;
  TestPackage package;
  // Read now, because the case may remove the info file before the storage is looked up.
  const QString workspaceId = readInfoFile(package.url())->workspaceId;
  openLibrary(package)->close();
  const QString storage = localStorageUrl(workspaceId, package.url()).toLocalFile();
  // Without this check a storage that was never created would pass as a deleted one.
  ASSERT_TRUE(QFileInfo::exists(QDir(storage).filePath(QStringLiteral("status-5.json"))));
  if (c.removeInfoFile) ASSERT_TRUE(QFile::remove(infoFileUrl(package.url()).toLocalFile()));
  QList<QUrl> opened;
  installLibraryOpener([&](const QUrl& url) { opened << url; });

  openLedraLibrary(package.url(), c.force);
  // The opener gets the URL in every case, even when the storage could not be found.
  EXPECT_EQ(opened, QList<QUrl>{package.url()});
  // The store and status go; what waits to be written to the package stays (local_storage.h).
  EXPECT_EQ(QFileInfo::exists(QDir(storage).filePath(QStringLiteral("status-5.json"))), c.storageStays);
  EXPECT_EQ(QFileInfo::exists(QDir(storage).filePath(QStringLiteral("database-5.sqlite"))), c.storageStays);
  if (*c.logged) {
    EXPECT_EQ(lines.matching(QString::fromLatin1(c.logged)).size(), 1);
  }
}

// Only "forced" deletes. "forcedWithoutInfoFile" asks for it too, but with no workspace id to go
// by it leaves the storage alone, logs the failure and still opens.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenLedraLibraryTest,
    ::testing::Values(ReopenCase{"notForced", false, false, true, ""},
                      ReopenCase{"forced", true, false, false, ""},
                      ReopenCase{"forcedWithoutInfoFile", true, true, true, "Could not read info file from "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncCommandsTest, AForcedReopeningNeverDeletesTheStoreOfAnOpenLibrary) {
  InfoLines lines;
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  const QUrl database = library->syncState()->databaseFileUrl();
  // The library still holds its storage, so the deletion fails and is logged. No opener is
  // installed in this test, which accounts for the second line expected below.
  openLedraLibrary(package.url(), true);
  EXPECT_TRUE(QFileInfo::exists(database.toLocalFile()));
  EXPECT_EQ(lines.matching(QStringLiteral("Error removing database: ")).size(), 1);
  EXPECT_EQ(lines.matching(QStringLiteral("#lib nothing installed to open ")).size(), 1);
  library->close();
}

// Another device's change log of many files, each adding one document.
void writeOtherDevicesFiles(const TestPackage& package, int count) {
  const QString other = QStringLiteral("otherdeviceclient00000000a");
  const QDir folder(package.path() + QStringLiteral("transactions/") + other);
  // ASSERT_TRUE needs a function that returns void, and a failure ends only this helper, not the
  // calling test.
  ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
  const QUrl clientFolder = QUrl::fromLocalFile(folder.path() + QLatin1Char('/'));
  for (int i = 0; i < count; ++i) {
    // The number is padded to 23 digits, so ids have 26 characters and differ per file: 7 gives
    // "doc", 22 zeros and "7". That makes the document count equal the file count.
    const ValueObject change{{"_id", Value(QStringLiteral("doc%1").arg(i, 23, 10, QLatin1Char('0')))},
                             {"_type", Value("doc")},
                             {"_v", Value(1)},
                             {"title", Value(QStringLiteral("Document %1").arg(i))}};
    ASSERT_TRUE(writeFileAtomically(numberedFolderURL(clientFolder, i, false, ".dat").toLocalFile(),
                                    encodeTransaction({Value(change)}, 1780000000 + i)));
  }
}

int64_t documentCount(VXLedraLibrary& library) {
  return qyCount(*library.moc(), DocumentSchema::kEntityName, std::nullopt);
}

// Closing while a run applies files serves the run's save on the main thread and nothing
// else: work posted before the close runs after it, on the event loop.
TEST_F(SyncCommandsTest, ClosingDuringARunRunsNoOtherMainThreadWork) {
  // Many files make it likely that a run is still applying them when close is called.
  constexpr int kFiles = 300;
  TestPackage package;
  writeOtherDevicesFiles(package, kFiles);
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  // With the opening's run, up to three runs are now waiting or working when the library closes.
  library->doSync();
  library->doSync();
  bool posted = false;
  postToMain([&] { posted = true; });
  library->close();
  // Still false, so close did not wait by spinning the event loop, which would have run the posted
  // work. processEvents then runs it while the captured variable is alive.
  EXPECT_FALSE(posted);
  QCoreApplication::processEvents();
  EXPECT_TRUE(posted);

  // What the closed library saved is counted; the next opening applies the rest.
  library = openLibrary(package);
  // The rest arrives asynchronously, hence the wait. Reaching exactly 300 shows that no file was
  // lost between the two sessions.
  ASSERT_TRUE(QTest::qWaitFor([&] { return documentCount(*library) == kFiles; }, 20000));
  library->close();
}

}  // namespace
}  // namespace qd::testing
