#include <gtest/gtest.h>

#include <QFileInfo>

#include "foundation/json.h"
#include "foundation/uid.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "library_test_support.h"
#include "model/document_schema.h"
#include "platform/kit/atomic_file.h"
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

}  // namespace
}  // namespace qd::testing
