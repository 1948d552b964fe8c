/*
 * Checks which packages a library opens, what opening repairs and in which order closing takes
 * things down. Reading returns an error code or nothing, and a refusal must leave the package and
 * other open libraries untouched. Several tests open a package, change or damage something, close
 * it and open it again to see what was kept. Closing is watched by probes that are installed
 * through factories before the library is opened, since an opening library takes its observer and
 * modules from them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/json.h"
#include "library/vx_ledra_library.h"
#include "library_test_support.h"
#include "platform/store/context_operations.h"
#include "sync/local_storage.h"
#include "sync/sync_status.h"

namespace qd::testing {
namespace {

// The assertion returns from this helper and not from the test that called it. The file is closed
// on return, so its bytes are written before the package is read.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// One way to spoil a sound package, with the error that reading it must then give. The name
// becomes part of the test's name, where GoogleTest accepts no spaces.
struct RefusalCase {
  const char* name;
  std::function<void(TestPackage&)> prepare;
  DocumentReadError expected;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, RefusesWithItsCodeAndLeavesThePackageAsItWas) {
  TestPackage package;
  GetParam().prepare(package);
  // Taken after the package was prepared, so a difference later on can come from reading alone.
  const QStringList before = package.listing();
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  EXPECT_EQ(library->read(package.url()), GetParam().expected);
  // The library is current from the first step, even when reading fails.
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), library);
  EXPECT_EQ(package.listing(), before);
  // Being current does not keep a library alive: when its last owner lets go, there is no current
  // library.
  library.reset();
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), nullptr);
}

// Starts from valid information and changes a single thing, so a refusal can have no other cause.
SyncInfoFile infoWith(const std::function<void(SyncInfoFile&)>& change) {
  SyncInfoFile info = libraryInfo();
  change(info);
  return info;
}

// Replaces the package's info file by a changed one; the rest of the package stays as it was.
void rewriteInfo(TestPackage& package, const std::function<void(SyncInfoFile&)>& change) {
  ASSERT_TRUE(writeInfoFile(infoFileUrl(package.url()), infoWith(change)));
}

// The case with the old store leaves the valid info file in place, so the mere presence of
// Database.sqlite is enough for a refusal. Version 4 is the first one refused as too new, as a
// package of version 3 opens.
INSTANTIATE_TEST_SUITE_P(
    Packages, RefusalTest,
    ::testing::Values(
        RefusalCase{"OldFormatStore",
                    [](TestPackage& p) { writeFile(p.path() + QStringLiteral("Database.sqlite"), "old"); },
                    DocumentReadError::shouldNotOpen},
        RefusalCase{"NoInfoFile", [](TestPackage& p) { QFile::remove(p.path() + kInfoFileName); },
                    DocumentReadError::invalidFormat},
        RefusalCase{"InfoFileNotJson",
                    [](TestPackage& p) { writeFile(p.path() + kInfoFileName, "{not json"); },
                    DocumentReadError::invalidFormat},
        RefusalCase{"EmptyWorkspaceId",
                    [](TestPackage& p) { rewriteInfo(p, [](SyncInfoFile& i) { i.workspaceId.clear(); }); },
                    DocumentReadError::invalidFormat},
        RefusalCase{
            "OtherWorkspaceType",
            [](TestPackage& p) { rewriteInfo(p, [](SyncInfoFile& i) { i.workspaceType = "ledra"; }); },
            DocumentReadError::invalidFormat},
        RefusalCase{"NewerApiVersion",
                    [](TestPackage& p) { rewriteInfo(p, [](SyncInfoFile& i) { i.apiVersion = 4; }); },
                    DocumentReadError::newerVersionRequired}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The number is printed in the program's error text, so reordering the enumeration would change
// what its callers see.
TEST(LibraryOpenTest, RefusalCodesAreTheDocumentedNumbers) {
  EXPECT_EQ(errorCode(DocumentReadError::shouldNotOpen), 0);
  EXPECT_EQ(errorCode(DocumentReadError::invalidFormat), 1);
  EXPECT_EQ(errorCode(DocumentReadError::newerVersionRequired), 2);
  EXPECT_EQ(errorCode(DocumentReadError::internalDatabase), 3);
  EXPECT_EQ(errorCode(DocumentReadError::internalDatabaseNoRepair), 4);
}

TEST(LibraryOpenTest, OpensApiVersionThreeAndClosesCompletely) {
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  ASSERT_NE(library->moc(), nullptr);
  EXPECT_TRUE(library->syncTimerActive());
  EXPECT_EQ(library->displayName(), QStringLiteral("Books"));
  ASSERT_NE(library->settingsSynced(), nullptr);
  EXPECT_EQ(library->settingsSynced()->uid(), QStringLiteral("00000000000000000000000001"));
  // Asking twice gives the same object and makes no second settings record.
  EXPECT_EQ(library->settingsSynced(), library->settingsSynced());
  library->close();
  // The library object outlives its closing, but the context, the timer and the settings are gone.
  // With no current library the currency falls back to USD.
  EXPECT_EQ(library->moc(), nullptr);
  EXPECT_FALSE(library->syncTimerActive());
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), nullptr);
  EXPECT_EQ(library->settingsSynced(), nullptr);
  EXPECT_EQ(VXLedraLibrary::currency(), QStringLiteral("USD"));
}

TEST(LibraryOpenTest, GarbageLocalStoreIsRebuiltOnceWithANewClientId) {
  TestPackage package;
  // The local database and the status file are both located by workspace id together with the
  // package's URL, so the id is read before anything is damaged.
  const QString workspaceId = readInfoFile(package.url())->workspaceId;
  QString firstClient;
  {
    std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
    firstClient = library->syncState()->localClientId();
    insertDocument(*library->moc());
    library->close();
  }
  const QString database = databaseFileUrl(workspaceId, package.url()).toLocalFile();
  ASSERT_TRUE(QFileInfo::exists(database));
  // SQLite keeps recent pages in its write-ahead log. If the log stayed, it could bring back pages
  // over the garbage written below, so both side files go first.
  QFile::remove(database + QStringLiteral("-wal"));
  QFile::remove(database + QStringLiteral("-shm"));
  // A run of 8192 letters has no SQLite header, so the file cannot be opened as a database.
  writeFile(database, QByteArray(8192, 'x'));
  const QStringList before = package.listing();

  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  ASSERT_NE(library->moc(), nullptr);
  EXPECT_TRUE(library->syncState()->freshBuild());
  // The rebuilt store belongs to a new client, and the new id must be in the status file on disk
  // as well as in memory.
  EXPECT_NE(library->syncState()->localClientId(), firstClient);
  EXPECT_EQ(readSyncStatus(statusFileUrl(workspaceId, package.url()))->localClientId,
            library->syncState()->localClientId());
  EXPECT_EQ(qyCount(*library->moc(), DocumentSchema::kEntityName, std::nullopt), 0);
  // Repairing the local store must add nothing to the package and take nothing from it.
  EXPECT_EQ(package.listing(), before);
  library->close();
}

TEST(LibraryOpenTest, KeepsItsClientIdWhenTheStoreIsSound) {
  TestPackage package;
  QString client;
  {
    std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
    client = library->syncState()->localClientId();
    library->close();
  }
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  // The counterpart of the rebuild: a store that was closed properly is used again, and the device
  // keeps its identity.
  EXPECT_FALSE(library->syncState()->freshBuild());
  EXPECT_EQ(library->syncState()->localClientId(), client);
  library->close();
}

TEST(LibraryOpenTest, SecondOpeningOfAnOpenLibraryIsRefused) {
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> first = openLibrary(package);
  std::shared_ptr<VXLedraLibrary> second = VXLedraLibrary::create();
  // The first library still has the local store open, so the second gets the error for the
  // internal database.
  EXPECT_EQ(second->read(package.url()), DocumentReadError::internalDatabase);
  second.reset();
  // The refused opening took nothing of the first one's.
  EXPECT_NE(first->moc(), nullptr);
  first->close();
}

// Busy documents of this device's unfinished imports go; one busy without this device's note
// (another device is importing it) stays.
TEST(LibraryOpenTest, BusyDocumentsOfAnInterruptedImportGoToTheTrash) {
  TestPackage package;
  {
    std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
    for (int i = 0; i < 5; ++i) {
      std::shared_ptr<DocumentSchema> document = insertDocument(*library->moc());
      // Documents 0, 1 and 2 are busy and noted as this device's imports, 3 is not busy, and 4 is
      // busy without a note. After reopening, the first three are in the trash and 4 is the one
      // still busy.
      document->setValue(QStringLiteral("busy"), Value(i != 3));
      if (i < 3) ASSERT_TRUE(library->unfinishedImports()->add(document->uid()));
    }
    ASSERT_TRUE(qySaveAndHandleError(*library->moc()));
    library->close();
  }
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  ObjectContext& moc = *library->moc();
  // Opening saves the documents it moved to the trash and leaves no pending changes behind.
  EXPECT_FALSE(moc.hasChanges());
  EXPECT_EQ(qyCount(moc, DocumentSchema::kEntityName, Predicate::format("busy == TRUE")), 1);
  EXPECT_EQ(qyCount(moc, DocumentSchema::kEntityName, Predicate::format("archived == TRUE")), 3);
  // All records at opening, the visible ones after a recount.
  EXPECT_EQ(library->count(), 5);
  // Of the 5 records, 3 are now in the trash, so the recount gives 2, documents 3 and 4.
  library->handleDocumentsCount();
  EXPECT_EQ(library->count(), 2);
  library->close();
}

// Stands in for the sync engine and a module to see in which state closing reaches them.
struct CloseProbe {
  // What happened, in order. Entries made by note also tell what still existed at that moment.
  std::vector<std::string> events;
  std::shared_ptr<VXLedraLibrary> library;
  // Empty until the test sets it, and an empty path does not count as existing.
  QString tempFolder;
  // Appends a word for each thing still there. For example, "observer removed timer moc" means
  // that the temporary folder was already gone while the timer was running and the context open.
  void note(const std::string& what) {
    events.push_back(what + (QFileInfo::exists(tempFolder) ? " temp" : "") +
                     (library->syncTimerActive() ? " timer" : "") + (library->moc() ? " moc" : ""));
  }
};

// Records when it is attached and removed, and counts the sync requests it gets instead of
// syncing.
class ProbeObserver : public LibrarySyncObserver {
 public:
  explicit ProbeObserver(CloseProbe& probe) : probe_(probe) {}
  // Runs while the library is opening, before the test has set probe.library. It adds plain text
  // because note would go through a null pointer here.
  void addObservers() override { probe_.events.push_back("observer added"); }
  void removeObservers() override { probe_.note("observer removed"); }
  void triggerSync() override { ++triggers; }
  int triggers = 0;

 private:
  CloseProbe& probe_;
};

class ProbeModule : public VXLedraUtil {
 public:
  explicit ProbeModule(CloseProbe& probe) : probe_(probe) {}
  // Detaches while this class is still whole. During the base destructor a virtual call would no
  // longer reach the removeObservers defined here.
  ~ProbeModule() override { setLibrary(nullptr); }

 protected:
  void addObservers() override { probe_.events.push_back("module attached"); }
  void removeObservers() override { probe_.note("module detached"); }

 private:
  CloseProbe& probe_;
};

// Libraries opened from now on get a probe observer, which `observer` then points to.
void installProbeObserver(CloseProbe& probe, ProbeObserver*& observer) {
  // The factory refers to the caller's probe and pointer, so it must be reset before those go out
  // of scope.
  setLibrarySyncObserverFactory([&probe, &observer](VXLedraLibrary&) {
    auto made = std::make_unique<ProbeObserver>(probe);
    // The library takes ownership of the observer. The plain pointer is for reading the count and
    // is valid only as long as the library keeps it.
    observer = made.get();
    return made;
  });
}

TEST(LibraryOpenTest, ClosesObserversTimerModulesAndContextInOrder) {
  CloseProbe probe;
  ProbeObserver* observer = nullptr;
  installProbeObserver(probe, observer);
  // The factory refers to the local probe as well; the returned number is needed to unregister it.
  const int module =
      VXLedraLibraryBase::registerModuleFactory([&] { return std::make_shared<ProbeModule>(probe); });
  TestPackage package;
  probe.library = openLibrary(package);
  // Both factories are removed as soon as the library is open, so later tests get no probes. The
  // observer and module already made stay with this library.
  setLibrarySyncObserverFactory(nullptr);
  VXLedraLibraryBase::unregisterModuleFactory(module);
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(observer->triggers, 1);  // the opening's first run
  probe.library->triggerTimerSync();
  EXPECT_EQ(observer->triggers, 2);
  // Asking for the folder also creates it, which gives closing something to delete.
  probe.tempFolder = probe.library->tempFolderUrl(7)->toLocalFile();
  ASSERT_TRUE(QFileInfo::exists(probe.tempFolder));

  probe.library->close();
  // Read together, the entries give the order of closing: the temporary folder goes first, then
  // the observer while the timer still runs, then the modules with the timer stopped, and the
  // context last, as both still find it open.
  EXPECT_EQ(probe.events, (std::vector<std::string>{"observer added", "module attached",
                                                    "observer removed timer moc", "module detached moc"}));
  EXPECT_FALSE(QFileInfo::exists(probe.tempFolder));
  EXPECT_TRUE(probe.library->modules().empty());
}

TEST(LibraryOpenTest, WindowActivationSyncsFromTheSecondOnAndDisplayNameFallsBack) {
  CloseProbe probe;
  ProbeObserver* observer = nullptr;
  installProbeObserver(probe, observer);
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  probe.library = library;
  setLibrarySyncObserverFactory(nullptr);
  // The first activation is counted but starts no sync, as opening has already asked for one. The
  // second does, so the triggers go from 1 to 2.
  library->triggerWindowActiveSync();
  EXPECT_EQ(observer->triggers, 1);  // only the opening's run
  library->triggerWindowActiveSync();
  EXPECT_EQ(observer->triggers, 2);
  EXPECT_EQ(library->windowActiveCount(), 2);
  library->close();
  // A library that was never opened has no package to take a name from and uses the program's
  // name.
  EXPECT_EQ(VXLedraLibrary::create()->displayName(), QStringLiteral("Quilldesk"));
}

TEST(LibraryOpenTest, DuplicateCacheRebuildsFromDocumentsThatAreNotDeleted) {
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  ObjectContext& moc = *library->moc();
  std::shared_ptr<DocumentSchema> kept = insertDocument(moc);
  kept->qyAssetSetWithData("kept pdf", QStringLiteral("k.pdf"), QStringLiteral("application/pdf"));
  kept->qyAssetOriginalSetWithData("kept original", QStringLiteral("k.jpg"), QStringLiteral("image/jpeg"));
  std::shared_ptr<DocumentSchema> deleted = insertDocument(moc);
  deleted->qyAssetSetWithData("deleted pdf", QStringLiteral("d.pdf"), QStringLiteral("application/pdf"));
  // Marks the document as deleted and leaves its record in the store, so the rebuild has to skip
  // it by that mark.
  deleted->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(moc));
  // Rebuilding reads the documents of the context. Main file and original each get an entry, and
  // both lead to the same document.
  library->duplicatesCache().rebuild(moc);
  EXPECT_EQ(library->findAndSetDuplicateWithData("kept pdf"), kept->objectId());
  EXPECT_EQ(library->findAndSetDuplicateWithData("kept original"), kept->objectId());
  EXPECT_EQ(library->findAndSetDuplicateWithData("deleted pdf"), std::nullopt);
  // Looking up by file must give the same answer as looking up by the bytes in it.
  EXPECT_EQ(library->findAndSetDuplicateWithFileUrl(*kept->qyAssetFileUrl()), kept->objectId());
  library->close();
  // Closing empties the cache, so no ids of a closed library remain in it.
  EXPECT_EQ(library->duplicatesCache().size(), 0);
}

}  // namespace
}  // namespace qd::testing
