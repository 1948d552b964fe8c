#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include "foundation/json.h"
#include "foundation/uid.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "library_test_support.h"
#include "model/document_schema.h"
#include "library/window/library_window_document.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/notification_center.h"
#include "platform/store/context_operations.h"
#include "sync/sync_data_observer.h"
#include "sync/sync_status.h"
#include "sync/transaction.h"

namespace qd::testing {
namespace {

// A change made just before closing reaches the change log, and the status on disk counts
// every file once the library is closed.
TEST(LibrarySyncEngineTest, ChangesUpToTheCloseAreInTheLogWhenItEnds) {
  installLibrarySyncEngine();
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  setLibrarySyncObserverFactory(nullptr);
  SyncDataObserverCRDT* engine = syncEngineOf(library->syncObserver());
  ASSERT_NE(engine, nullptr);
  const QUrl folder = engine->localChangesFolderUrl();
  const QUrl statusUrl = engine->statusFileUrl();

  std::shared_ptr<DocumentSchema> document = insertDocument(*library->moc());
  document->setQyGross(Decimal::fromString(QStringLiteral("42")));
  const QString uid = document->uid();
  library->close();

  const std::optional<SyncStatus> status = readSyncStatus(statusUrl);
  ASSERT_TRUE(status);
  ASSERT_GE(status->localIndex, 1);
  EXPECT_FALSE(QFileInfo::exists(numberedFolderURL(folder, status->localIndex, true, ".dat").toLocalFile()));
  const std::optional<QByteArray> last =
      readWholeFile(numberedFolderURL(folder, status->localIndex - 1, true, ".dat").toLocalFile());
  ASSERT_TRUE(last);
  const std::optional<DecodedTransaction> decoded = decodeTransaction(*last);
  ASSERT_TRUE(decoded);
  bool found = false;
  for (const Value& change : decoded->changes) {
    const ValueObject& record = change.toObject();
    if (record.at(QStringLiteral("_id")).toString() == uid) {
      found = true;
      EXPECT_EQ(stableJSONString(record.at(QStringLiteral("gross"))), QStringLiteral("42"));
    }
  }
  EXPECT_TRUE(found);
}

// Another device's file in the package reaches the store in the first sync run, which then
// tells the window that loading is over; the status counts the file once it is saved.
TEST(LibrarySyncEngineTest, FirstRunAppliesOtherDevicesFilesAndFinishesLoading) {
  installLibrarySyncEngine();
  TestPackage package;
  const QString other = QStringLiteral("otherdeviceclient00000000a");
  const QString uid = QStringLiteral("0000000000000000000000doc1");
  const QDir folder(package.path() + QStringLiteral("transactions/") + other);
  ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
  const ValueObject change{{"_id", Value(uid)}, {"_type", Value("doc")}, {"_v", Value(1)},
                           {"title", Value("From the other device")}};
  const QUrl clientFolder = QUrl::fromLocalFile(folder.path() + QLatin1Char('/'));
  const QUrl fileUrl = numberedFolderURL(clientFolder, 0, false, ".dat");
  ASSERT_TRUE(writeFileAtomically(fileUrl.toLocalFile(), encodeTransaction({Value(change)}, 1780000000)));

  std::shared_ptr<VXLedraLibrary> library = openAndWaitForFirstRun(package);
  ASSERT_TRUE(library);
  const std::shared_ptr<DocumentSchema> document = documentWithUid(*library->moc(), uid);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->title(), QStringLiteral("From the other device"));
  SyncDataObserverCRDT* engine = syncEngineOf(library->syncObserver());
  ASSERT_NE(engine, nullptr);
  const QUrl statusUrl = engine->statusFileUrl();
  library->close();
  EXPECT_EQ(readSyncStatus(statusUrl)->remoteClientIndex.at(other), 1);
}

// The duplicate cache starts empty with every opening; the first sync run fills it from the
// store, so a file imported in an earlier session is known as a duplicate.
TEST(LibrarySyncEngineTest, FirstRunTellsTheDuplicateCacheOfStoredDocuments) {
  installLibrarySyncEngine();
  TestPackage package;
  QString uid;
  {
    std::shared_ptr<VXLedraLibrary> library = openAndWaitForFirstRun(package);
    ASSERT_TRUE(library);
    std::shared_ptr<DocumentSchema> document = insertDocument(*library->moc());
    document->qyAssetSetWithData("stored pdf", QStringLiteral("s.pdf"), QStringLiteral("application/pdf"));
    uid = document->uid();
    ASSERT_TRUE(qySaveAndHandleError(*library->moc()));
    library->close();
  }
  installLibrarySyncEngine();
  std::shared_ptr<VXLedraLibrary> library = openAndWaitForFirstRun(package);
  ASSERT_TRUE(library);
  const std::shared_ptr<DocumentSchema> document = documentWithUid(*library->moc(), uid);
  ASSERT_TRUE(document);
  EXPECT_EQ(library->findAndSetDuplicateWithData("stored pdf"), document->objectId());
  EXPECT_EQ(library->findAndSetDuplicateWithData("new pdf"), std::nullopt);
  library->close();
}

}  // namespace
}  // namespace qd::testing
