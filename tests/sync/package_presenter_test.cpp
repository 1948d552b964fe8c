/*
 * Checks which file changes in a shared package lead to a sync run, and how many runs they give.
 * The first two tests judge made-up paths without touching the disk. The others let device B watch
 * a real package while files of device A arrive, and count the runs. They wait for the first run
 * and then for a settling time, so that a surplus run would be counted too.
 */
#include "sync/package_presenter.h"

#include "foundation/uid.h"
#include "model/schema_classes.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/files.h"
#include "sync/sync_operation.h"
#include "sync_test_device.h"
#include "sync_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::LogCapture;

// Long enough for the half-second debouncer and a run to have happened, were one asked for.
constexpr int kSettleMs = 1500;
// Upper limit for a run to happen. The wait ends as soon as the count is reached, so a high value
// costs time only when a test fails.
constexpr int kPatienceMs = 10000;

// "OWN" stands for this device's client id, and the other names below the two folders for other
// devices.
const PackageFolders kFolders{"/p/Books.quilldesk", "/p/Books.quilldesk/transactions",
                              "/p/Books.quilldesk/transactions/OWN", "/p/Books.quilldesk/assets",
                              "/p/Books.quilldesk/assets/OWN"};

TEST(PackagePaths, ChangesAreJudgedByWhereTheyHappen) {
  struct Case {
    const char* path;
    bool appeared;
    PackageChange change;
  };
  // Folder names must match as a whole: "OWN-2" is another device although it begins with "OWN",
  // and "Books.quilldesk-old" lies outside the package. Dot segments are resolved first, so the
  // last path counts as assets/OWN. Under the other devices' transactions a disappearance counts
  // like an arrival, while a vanished info.json gives none.
  const Case cases[] = {
      {"/p/Books.quilldesk/transactions/B/1/0.dat", true, PackageChange::otherTransactions},
      {"/p/Books.quilldesk/transactions/B/1", false, PackageChange::otherTransactions},
      {"/p/Books.quilldesk/transactions", false, PackageChange::otherTransactions},
      {"/p/Books.quilldesk/transactions/OWN-2/1/0.dat", true, PackageChange::otherTransactions},
      {"/p/Books.quilldesk/transactions/OWN/1/0.dat", true, PackageChange::none},
      {"/p/Books.quilldesk/transactions/OWN", true, PackageChange::none},
      {"/p/Books.quilldesk/assets/OWN/1/0.dat", true, PackageChange::none},
      {"/p/Books.quilldesk/assets/B/1/0.dat", true, PackageChange::appeared},
      {"/p/Books.quilldesk/info.json", true, PackageChange::appeared},
      {"/p/Books.quilldesk/assets", false, PackageChange::none},
      {"/p/Books.quilldesk/info.json", false, PackageChange::none},
      {"/p/Books.quilldesk", false, PackageChange::packageChanged},
      {"/p/Books.quilldesk-old/transactions/B/1/0.dat", true, PackageChange::none},
      {"/p/Books.quilldesk/transactions/B/../../assets/OWN/1/0.dat", true, PackageChange::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(classifyPackageChange(kFolders, c.path, c.appeared), c.change) << c.path;
}

TEST(PackagePaths, WatchedFoldersAreThePackageOtherDevicesTransactionsAndAssets) {
  for (const char* folder : {"/p/Books.quilldesk", "/p/Books.quilldesk/transactions",
                             "/p/Books.quilldesk/transactions/B", "/p/Books.quilldesk/transactions/B/2/15",
                             "/p/Books.quilldesk/transactions/OWN-2", "/p/Books.quilldesk/assets",
                             "/p/Books.quilldesk/assets/B", "/p/Books.quilldesk/assets/B/1"})
    EXPECT_TRUE(isWatchedFolder(kFolders, folder)) << folder;
  // This device's own folders are left out at every depth shown, as are a foreign package and a
  // package subfolder of another kind.
  for (const char* folder : {"/p/Books.quilldesk/transactions/OWN", "/p/Books.quilldesk/transactions/OWN/1",
                             "/p/Books.quilldesk/assets/OWN", "/p/Books.quilldesk/assets/OWN/1",
                             "/p/Other.quilldesk", "/p/Books.quilldesk/Settings"})
    EXPECT_FALSE(isWatchedFolder(kFolders, folder)) << folder;
}

// This device (B) watching the package in which files of device A arrive, as a folder-sync
// client delivers them: A writes them, the tests take them away before B watches and bring
// them back.
class PackagePresenterTest : public testing::TwoDevicesTest {
 protected:
  // Replaces the observer's run with one that does the real work and then counts. Counting comes
  // last, so once waitForRuns returns true the changes of that run have been applied and can be
  // checked.
  void SetUp() override {
    TwoDevicesTest::SetUp();
    b_->observer->setSyncRun([this](SyncDataObserverCRDT& observer, const SyncRunTag&) {
      performSyncRun(observer, nullptr);
      ++runs_;
    });
  }
  void TearDown() override {
    // The presenter was built on the observer of b_, so it has to go before the base class cleans
    // up.
    presenter_.reset();
    TwoDevicesTest::TearDown();
  }

  void watch() { presenter_ = std::make_unique<PackagePresenter>(*b_->observer); }

  // The cleaned path has no trailing slash, which lets tests append "/1" and compare it with the
  // watched folders.
  QString folderOfA() const { return QDir::cleanPath(a_->observer->localChangesFolderUrl().toLocalFile()); }
  // An empty name gives the holding folder itself, which is how the tests create it.
  QString heldBack(const QString& name) const { return dir_.filePath(QStringLiteral("held/") + name); }

  bool waitForRuns(int count) {
    // Events are processed while waiting, so notifications and timers of this thread keep working.
    // Returns false when the time is up.
    return QTest::qWaitFor([&] { return runs_.load() >= count; }, kPatienceMs);
  }

  std::unique_ptr<PackagePresenter> presenter_;
  // Atomic, so that a run may count on another thread than the one that waits.
  std::atomic<int> runs_{0};
};

TEST_F(PackagePresenterTest, FileArrivingInAnotherDevicesFolderGivesOneRunThatAppliesIt) {
  const QString uid = documentOfA(QStringLiteral("Rent March"));
  ASSERT_TRUE(makeDirs(heldBack({})));
  // The file is moved away before watching starts. Its later copy is then a real arrival and not
  // something that was there from the beginning.
  ASSERT_TRUE(QFile::rename(fileOfA(0), heldBack(QStringLiteral("0.dat"))));
  watch();
  LogCapture log;

  ASSERT_TRUE(QFile::copy(heldBack(QStringLiteral("0.dat")), fileOfA(0)));

  ASSERT_TRUE(waitForRuns(1));
  // Writing one file can cause several notifications. Checking right after the first run would
  // miss a second one still held by the debouncer.
  QTest::qWait(kSettleMs);
  EXPECT_EQ(runs_.load(), 1);
  EXPECT_FALSE(
      log.linesStartingWith(4, QStringLiteral("#sync presentedItem: File or subdirectory changed at URL: "))
          .empty());
  EXPECT_TRUE(b_->document(uid));
}

TEST_F(PackagePresenterTest, NewDevicesFolderMovedInWithItsFilesGivesOneRun) {
  const QString first = documentOfA(QStringLiteral("Rent March"));
  const QString second = documentOfA(QStringLiteral("Rent April"));
  ASSERT_TRUE(makeDirs(heldBack({})));
  ASSERT_TRUE(QDir().rename(folderOfA(), heldBack(QStringLiteral("A"))));
  watch();

  // The rename brings the folder in complete with its files, so both documents have to be found
  // through the arrival of the folder alone.
  ASSERT_TRUE(QDir().rename(heldBack(QStringLiteral("A")), folderOfA()));

  ASSERT_TRUE(waitForRuns(1));
  QTest::qWait(kSettleMs);
  EXPECT_EQ(runs_.load(), 1);
  EXPECT_TRUE(b_->document(first));
  EXPECT_TRUE(b_->document(second));
  // Subfolders of the new device must be watched from now on, or later files in them would go
  // unnoticed.
  EXPECT_TRUE(presenter_->watchedFolders().contains(folderOfA() + QStringLiteral("/1")));
}

// Another device's stored file can arrive after the change list that names it.
TEST_F(PackagePresenterTest, FileArrivingInAnotherDevicesAssetFolderGivesOneRun) {
  const QUrl assetsOfA = a_->observer->localFilesFolderUrl();
  // The first file exists before watching starts, which leaves the second as the one arrival to be
  // noticed.
  ASSERT_TRUE(writeFileAtomically(numberedFolderURL(assetsOfA, 0, false, QStringLiteral(".dat")).toLocalFile(),
                                  "%PDF-1.7 first"));
  watch();
  LogCapture log;

  ASSERT_TRUE(writeFileAtomically(numberedFolderURL(assetsOfA, 1, false, QStringLiteral(".dat")).toLocalFile(),
                                  "%PDF-1.7 second"));

  ASSERT_TRUE(waitForRuns(1));
  QTest::qWait(kSettleMs);
  EXPECT_EQ(runs_.load(), 1);
  EXPECT_FALSE(log.linesStartingWith(4, QStringLiteral("#sync presentedSubitemDidAppear: Appeared at ")).empty());
}

TEST_F(PackagePresenterTest, ThisDevicesOwnFilesGiveNoRun) {
  watch();
  auto document = b_->newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("Own")));
  b_->report();
  const QString ownFile =
      numberedFolderURL(b_->observer->localChangesFolderUrl(), 0, true, QStringLiteral(".dat")).toLocalFile();
  // Makes sure that a change file was really written. Otherwise the zero runs below would prove
  // nothing.
  ASSERT_TRUE(QFileInfo::exists(ownFile));
  const QString ownAsset =
      numberedFolderURL(b_->observer->localFilesFolderUrl(), 0, false, QStringLiteral(".dat")).toLocalFile();
  ASSERT_TRUE(writeFileAtomically(ownAsset, "%PDF-1.7"));

  // There is no run to wait for, so the full settling time has to pass before zero means anything.
  QTest::qWait(kSettleMs);
  EXPECT_EQ(runs_.load(), 0);
  for (const QString& folder : presenter_->watchedFolders())
    EXPECT_FALSE(folder.contains(b_->observer->localClientId())) << folder.toStdString();
}

TEST_F(PackagePresenterTest, NoRunOnceThePresenterIsGone) {
  documentOfA(QStringLiteral("Rent March"));
  ASSERT_TRUE(makeDirs(heldBack({})));
  ASSERT_TRUE(QFile::rename(fileOfA(0), heldBack(QStringLiteral("0.dat"))));
  watch();
  // The presenter is destroyed before the file arrives, so a watch or timer that outlived it would
  // show up as a run.
  presenter_.reset();

  ASSERT_TRUE(QFile::copy(heldBack(QStringLiteral("0.dat")), fileOfA(0)));

  QTest::qWait(kSettleMs);
  EXPECT_EQ(runs_.load(), 0);
}

}  // namespace
}  // namespace qd
