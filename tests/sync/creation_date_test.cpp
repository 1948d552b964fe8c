// A record's creation date travels in whole seconds; the device that made it keeps the same.

#include "model/document_schema.h"
#include "sync_test_device.h"
#include "sync_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace qd {
namespace {

using CreationDateTest = testing::TwoDevicesTest;

TEST_F(CreationDateTest, TheMakingDeviceKeepsTheWholeSecondsOthersRead) {
  const QDateTime made(QDate(2026, 3, 15), QTime(10, 20, 30, 456), QTimeZone::utc());
  QString uid;
  {
    testing::FixedClock clock(made);
    uid = documentOfA(QStringLiteral("Made with milliseconds"));
  }
  ASSERT_TRUE(b_->sync());
  const std::optional<QDateTime> here = a_->document(uid)->date(QStringLiteral("dateCreated"));
  const std::optional<QDateTime> there = b_->document(uid)->date(QStringLiteral("dateCreated"));
  ASSERT_TRUE(here && there);
  EXPECT_EQ(*here, QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30), QTimeZone::utc()));
  EXPECT_EQ(*here, *there);
}

}  // namespace
}  // namespace qd
