/*
 * Checks how a library stores its search text and announces changes to it. The fixture observes
 * the search notification and appends each posted text to one list, so the tests can compare the
 * stored text with the exact sequence of posts.
 */
#include <gtest/gtest.h>

#include "foundation/interface_notifications.h"
#include "library/vx_ledra_library.h"

#include <QAction>

namespace qd::testing {
namespace {

class LibrarySearchTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    observers_.observe(kDidChangeSearchStringNotification,
                       [this](const Notification& n) { posted_ << notificationObject(n).toString(); });
  }

  std::shared_ptr<VXLedraLibrary> made_ = VXLedraLibrary::create();
  VXLedraLibrary& library_ = *made_;
  NotificationObservers observers_;
  QStringList posted_;
};

TEST_F(LibrarySearchTextTest, OnlyATextIsStoredAndEveryChangeIsPosted) {
  library_.setSearchString(Value(QStringLiteral("rent")));
  // A value that holds no text clears the stored "rent" instead of leaving it, and the change is
  // still posted, as an empty string.
  library_.setSearchString(Value(int64_t{42}));
  EXPECT_EQ(library_.searchString(), QString());
  EXPECT_EQ(posted_, (QStringList{"rent", ""}));
}

TEST_F(LibrarySearchTextTest, AMenuTermIsAddedAfterOneBlank) {
  QAction rent;
  rent.setData(QStringLiteral("#rent"));
  QAction number;
  number.setData(QStringLiteral("12,50"));
  // Without a search text the term alone becomes it.
  library_.doAddSearchTerm(&rent);
  EXPECT_EQ(library_.searchString(), QStringLiteral("#rent"));
  library_.doAddSearchTerm(&number);
  EXPECT_EQ(library_.searchString(), QStringLiteral("#rent 12,50"));
  QAction empty;
  // An action without data and a null action add neither a blank nor a post.
  library_.doAddSearchTerm(&empty);
  library_.doAddSearchTerm(nullptr);
  EXPECT_EQ(library_.searchString(), QStringLiteral("#rent 12,50"));
  EXPECT_EQ(posted_, (QStringList{"#rent", "#rent 12,50"}));
}

}  // namespace
}  // namespace qd::testing
