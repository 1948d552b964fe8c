#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "foundation/uid.h"
#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "library_test_support.h"
#include "model/document_schema.h"
#include "platform/kit/atomic_file.h"
#include "sync/transaction.h"

namespace qd::testing {
namespace {

// A file that another device's folder-sync client delivers into an open library reaches its
// store by itself, well before any periodic sync would come.
TEST(LibraryPackageWatchTest, OtherDevicesFileArrivingWhileOpenReachesTheStore) {
  installLibrarySyncEngine();
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openAndWaitForFirstRun(package);
  ASSERT_TRUE(library);

  const QString uid = QStringLiteral("0000000000000000000000doc2");
  const ValueObject change{{"_id", Value(uid)},
                           {"_type", Value("doc")},
                           {"_v", Value(1)},
                           {"title", Value("Delivered while open")}};
  const QUrl clientFolder =
      QUrl::fromLocalFile(package.path() + QStringLiteral("transactions/otherdeviceclient00000000b/"));
  const QUrl fileUrl = numberedFolderURL(clientFolder, 0, false, ".dat");
  ASSERT_TRUE(writeFileAtomically(fileUrl.toLocalFile(), encodeTransaction({Value(change)}, 1780000000)));

  EXPECT_TRUE(QTest::qWaitFor([&] { return documentWithUid(*library->moc(), uid) != nullptr; }, 6000));
  library->close();
}

}  // namespace
}  // namespace qd::testing
