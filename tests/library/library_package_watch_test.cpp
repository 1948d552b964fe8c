#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "foundation/uid.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_document.h"
#include "library_test_support.h"
#include "model/document_schema.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/notification_center.h"
#include "platform/store/context_operations.h"
#include "sync/transaction.h"

namespace qd::testing {
namespace {

bool hasDocument(ObjectContext& moc, const QString& uid) {
  FetchRequest request(DocumentSchema::kEntityName);
  request.predicate = Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid);
  const auto found = qyFetchRequest(moc, request);
  return found && found->size() == 1;
}

// A file that another device's folder-sync client delivers into an open library reaches its
// store by itself, well before any periodic sync would come.
TEST(LibraryPackageWatchTest, OtherDevicesFileArrivingWhileOpenReachesTheStore) {
  installLibrarySyncEngine();
  TestPackage package;
  bool finished = false;
  const auto observerId = NotificationCenter::defaultCenter().addObserver(
      kLibraryDidFinishFirstSyncNotification, nullptr, [&](const Notification&) { finished = true; },
      NotificationCenter::Delivery::MainThread);
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  setLibrarySyncObserverFactory(nullptr);
  const bool loaded = QTest::qWaitFor([&] { return finished; }, 20000);
  NotificationCenter::defaultCenter().removeObserver(observerId);
  ASSERT_TRUE(loaded);

  const QString uid = QStringLiteral("0000000000000000000000doc2");
  const ValueObject change{{"_id", Value(uid)},
                           {"_type", Value("doc")},
                           {"_v", Value(1)},
                           {"title", Value("Delivered while open")}};
  const QUrl clientFolder =
      QUrl::fromLocalFile(package.path() + QStringLiteral("transactions/otherdeviceclient00000000b/"));
  const QUrl fileUrl = numberedFolderURL(clientFolder, 0, false, ".dat");
  ASSERT_TRUE(writeFileAtomically(fileUrl.toLocalFile(), encodeTransaction({Value(change)}, 1780000000)));

  EXPECT_TRUE(QTest::qWaitFor([&] { return hasDocument(*library->moc(), uid); }, 6000));
  library->close();
}

}  // namespace
}  // namespace qd::testing
