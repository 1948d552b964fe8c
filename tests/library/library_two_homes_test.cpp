// Two devices (two homes) sharing one package folder, each opening the library in turn as
// the program would, with the sync engine installed.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "library/library_sync_engine.h"
#include "library/new_library/create_library.h"
#include "library_test_support.h"
#include "log_gate.h"
#include "read_only_folder.h"
#include "platform/store/context_operations.h"

namespace qd::testing {
namespace {

// A new library in EUR, as the program makes it, shared by the homes "a" and "b".
class TwoHomesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = QUrl::fromLocalFile(homes_.filePath(QStringLiteral("Books.quilldesk/")));
    ASSERT_EQ(createLibraryPackage(package_, QStringLiteral("EUR"), {}), std::nullopt);
  }

  // The library opened in that home once its first sync run has ended.
  std::shared_ptr<VXLedraLibrary> open(const QString& home) {
    OtherHome inHome(homes_.filePath(home));
    installLibrarySyncEngine();
    std::shared_ptr<VXLedraLibrary> library = openAndWaitForFirstRun(package_);
    EXPECT_TRUE(library);
    return library;
  }

  QTemporaryDir homes_;
  QUrl package_;
};

// The shared settings asked for before the first sync run delivered them are made from
// defaults; those defaults must not reach any device over the library's own settings.
TEST_F(TwoHomesTest, SettingsMadeFromDefaultsBeforeTheFirstRunLoseNothingOfTheLibrarys) {
  {
    OtherHome inHome(homes_.filePath(QStringLiteral("b")));
    installLibrarySyncEngine();
    LogGate firstRun(QStringLiteral("#op main"));
    std::shared_ptr<VXLedraLibrary> b = openLibrary(package_);
    setLibrarySyncObserverFactory(nullptr);
    ASSERT_TRUE(firstRun.waitUntilHeld(10000));
    ASSERT_TRUE(b->settingsSynced());
    EXPECT_EQ(b->libraryCurrencyCode(), QStringLiteral("USD")) << "not delivered yet";
    firstRun.open();
    b->close();
  }
  for (const QString& home : {QStringLiteral("b"), QStringLiteral("a")}) {
    std::shared_ptr<VXLedraLibrary> library = open(home);
    ASSERT_TRUE(library);
    std::shared_ptr<SettingsSchema> settings = library->settingsSynced();
    EXPECT_EQ(library->libraryCurrencyCode(), QStringLiteral("EUR")) << home.toStdString();
    EXPECT_TRUE(settings->flag(QStringLiteral("sShowContact"))) << home.toStdString();
    EXPECT_TRUE(settings->flag(QStringLiteral("sShowTag"))) << home.toStdString();
    library->close();
  }
}

// A document another device is still importing arrives busy; opening again must not move it
// to the trash. The device that left it busy resets it the next time it opens.
TEST_F(TwoHomesTest, OnlyTheDeviceThatLeftADocumentBusyResetsIt) {
  QString importing;
  QString finished;
  {
    std::shared_ptr<VXLedraLibrary> a = open(QStringLiteral("a"));
    ASSERT_TRUE(a);
    std::shared_ptr<DocumentSchema> busy = insertDocument(*a->moc());
    importing = busy->uid();
    ASSERT_TRUE(a->unfinishedImports()->add(importing));
    busy->setValue(QStringLiteral("busy"), Value(true));
    std::shared_ptr<DocumentSchema> done = insertDocument(*a->moc());
    finished = done->uid();
    ASSERT_TRUE(qySaveAndHandleError(*a->moc()));
    a->close();
  }
  for (int opening = 0; opening < 2; ++opening) {
    std::shared_ptr<VXLedraLibrary> b = open(QStringLiteral("b"));
    ASSERT_TRUE(b);
    const std::shared_ptr<DocumentSchema> document = documentWithUid(*b->moc(), importing);
    ASSERT_TRUE(document) << "opening " << opening;
    EXPECT_TRUE(document->flag(QStringLiteral("busy"))) << "opening " << opening;
    EXPECT_FALSE(document->flag(QStringLiteral("archived"))) << "opening " << opening;
    b->close();
  }
  {
    std::shared_ptr<VXLedraLibrary> a = open(QStringLiteral("a"));
    ASSERT_TRUE(a);
    const std::shared_ptr<DocumentSchema> document = documentWithUid(*a->moc(), importing);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->flag(QStringLiteral("busy")));
    EXPECT_TRUE(document->flag(QStringLiteral("archived")));
    EXPECT_FALSE(documentWithUid(*a->moc(), finished)->flag(QStringLiteral("archived")));
    EXPECT_TRUE(a->unfinishedImports()->uids().isEmpty());
    a->close();
  }
  std::shared_ptr<VXLedraLibrary> b = open(QStringLiteral("b"));
  ASSERT_TRUE(b);
  EXPECT_TRUE(documentWithUid(*b->moc(), importing)->flag(QStringLiteral("archived")));
  EXPECT_FALSE(documentWithUid(*b->moc(), importing)->flag(QStringLiteral("busy")));
  b->close();
}

// A package that refuses this device's files (read-only, a full disk) keeps the change on
// the device, says so, and writes it once the package takes files again.
TEST_F(TwoHomesTest, AChangeThePackageRefusedReachesItAtTheNextOpening) {
  QString uid;
  {
    std::shared_ptr<VXLedraLibrary> a = open(QStringLiteral("a"));
    ASSERT_TRUE(a);
    ReadOnlyFolder refusing(package_.toLocalFile() + QStringLiteral("transactions"));
    if (!refusing.effective()) GTEST_SKIP() << "this file system cannot refuse writes";
    std::shared_ptr<DocumentSchema> document = insertDocument(*a->moc());
    document->setValue(QStringLiteral("title"), Value(QStringLiteral("Kept")));
    uid = document->uid();
    ASSERT_TRUE(qySaveAndHandleError(*a->moc()));
    EXPECT_EQ(a->syncWarnings(), QStringList{QStringLiteral("1 changes wait to be written to the package")});
    a->close();
    EXPECT_EQ(a->unwrittenChangesAtClose(), 1u);
  }
  {
    std::shared_ptr<VXLedraLibrary> b = open(QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_FALSE(documentWithUid(*b->moc(), uid));
    b->close();
  }
  {
    std::shared_ptr<VXLedraLibrary> a = open(QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->syncWarnings().isEmpty()) << a->syncWarnings().join(QLatin1Char('\n')).toStdString();
    a->close();
    EXPECT_EQ(a->unwrittenChangesAtClose(), 0u);
  }
  std::shared_ptr<VXLedraLibrary> b = open(QStringLiteral("b"));
  ASSERT_TRUE(b);
  ASSERT_TRUE(documentWithUid(*b->moc(), uid));
  EXPECT_EQ(documentWithUid(*b->moc(), uid)->title(), QStringLiteral("Kept"));
  b->close();
}

// Another device's file that never decodes holds back all of that device's later changes;
// the sync state says which file it waits for, and a command gives up with that line.
TEST_F(TwoHomesTest, AFileThatNeverDecodesShowsWhatSyncWaitsFor) {
  QString client;
  {
    std::shared_ptr<VXLedraLibrary> a = open(QStringLiteral("a"));
    ASSERT_TRUE(a);
    client = a->syncState()->localClientId();
    insertDocument(*a->moc());
    ASSERT_TRUE(qySaveAndHandleError(*a->moc()));
    a->close();
  }
  const QString file = package_.toLocalFile() + QStringLiteral("transactions/") + client + QStringLiteral("/1/0.dat");
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  ASSERT_TRUE(damaged.resize(damaged.size() - 3));
  damaged.close();
  std::shared_ptr<VXLedraLibrary> b = open(QStringLiteral("b"));
  ASSERT_TRUE(b);
  const QString line = QStringLiteral("sync waits for %1/0").arg(client);
  EXPECT_EQ(b->syncWarnings(), QStringList{line});
  const std::optional<QString> failure = b->waitForCompleteSync(std::chrono::milliseconds(300));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->contains(line)) << failure->toStdString();
  b->close();
}

}  // namespace
}  // namespace qd::testing
