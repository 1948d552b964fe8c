// A record removed from the store (not only marked deleted) must stay deleted on its device
// when another device's later change of it arrives, as it does on every other device.

#include "model/document_schema.h"
#include "platform/store/context_operations.h"
#include "sync_test_device.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

using RemovedRecordsTest = testing::TwoDevicesTest;

TEST_F(RemovedRecordsTest, ALaterChangeOfAnotherDeviceFindsTheRemovedRecordDeletedEverywhere) {
  const QString uid = documentOfA(QStringLiteral("Invoice"));
  ASSERT_TRUE(a_->sync());
  ASSERT_TRUE(b_->sync());
  a_->moc->deleteObject(a_->document(uid));
  a_->report();
  ASSERT_TRUE(a_->sync());  // saves the removal and then its tombstone
  b_->document(uid)->setValue(QStringLiteral("title"), Value(QStringLiteral("Edited meanwhile")));
  b_->report();
  ASSERT_TRUE(b_->sync());
  ASSERT_TRUE(a_->sync());
  for (testing::Device* device : {a_.get(), b_.get()}) {
    std::shared_ptr<DocumentSchema> document = device->document(uid);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->qyIsDeleted());
    EXPECT_EQ(document->title(), QStringLiteral("Edited meanwhile"));
    EXPECT_EQ(qyCount(*device->moc, DocumentSchema::kEntityName, std::nullopt), 1);
  }
}

}  // namespace
}  // namespace qd
