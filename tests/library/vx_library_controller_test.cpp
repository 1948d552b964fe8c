/*
 * Tests opening libraries through the controller, which finishes asynchronously: each test starts
 * an opening, runs the event loop until isCurrentlyOpening turns false, then checks the callback's
 * result and the list of documents. Covered are a second request during an opening, replacing the
 * open library, and a package that cannot be read.
 */
#include "library/vx_library_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "library_test_support.h"
#include "platform/kit/user_defaults.h"

namespace qd::testing {
namespace {

// Gives up silently after 10 seconds, so the checks after each call have to notice an opening that
// never ended.
void waitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(VXLibraryControllerTest, ASecondOpeningWhileOneRunsIsRefused) {
  TestPackage a, b;
  VXLibraryController controller;
  int firstCalls = 0, secondCalls = 0;
  controller.openDocumentWithContentsOfURL(a.url(), [&](std::shared_ptr<VXLedraLibrary> library, auto error) {
    ++firstCalls;
    EXPECT_NE(library, nullptr);
    EXPECT_FALSE(error);
  });
  controller.openDocumentWithContentsOfURL(b.url(), [&](auto, auto) { ++secondCalls; });
  // Already set while the opening still runs, and not replaced by the refused request for b.
  EXPECT_EQ(UserDefaults::standard().stringValue(kLastOpenDocumentUrlKey), a.url().toString());
  waitUntil([&] { return !controller.isCurrentlyOpening(); });
  // One more pass delivers events still queued, so a late call of either callback would be
  // counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  ASSERT_EQ(controller.documents().size(), 1u);
  EXPECT_EQ(controller.documents().front()->fileURL(), a.url());
}

TEST(VXLibraryControllerTest, OpeningAnotherLibraryClosesTheOpenOne) {
  TestPackage a, b;
  VXLibraryController controller;
  std::shared_ptr<VXLedraLibrary> first;
  // Keeps a reference of its own, so the library can still be examined after the controller has
  // let go of it.
  controller.openDocumentWithContentsOfURL(a.url(), [&](auto library, auto) { first = library; });
  waitUntil([&] { return !controller.isCurrentlyOpening(); });
  ASSERT_NE(first, nullptr);
  // Starts out as an error, so finding none afterwards proves that the callback ran and reported
  // success.
  std::optional<DocumentReadError> secondError = DocumentReadError::shouldNotOpen;
  controller.openDocumentWithContentsOfURL(b.url(), [&](auto, auto error) { secondError = error; });
  waitUntil([&] { return !controller.isCurrentlyOpening(); });
  EXPECT_FALSE(secondError);
  EXPECT_EQ(first->moc(), nullptr);  // closed before b was read
  ASSERT_EQ(controller.documents().size(), 1u);
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), controller.documents().front());
  EXPECT_EQ(UserDefaults::standard().stringValue(kLastOpenDocumentUrlKey), b.url().toString());
}

TEST(VXLibraryControllerTest, AFailedOpeningReportsItsErrorAndKeepsNoDocument) {
  TestPackage package;
  // The folder stays and only its info file goes, which the opening reports as invalidFormat.
  QFile::remove(package.path() + kInfoFileName);
  VXLibraryController controller;
  std::optional<DocumentReadError> error;
  controller.openDocumentWithContentsOfURL(package.url(), [&](auto, auto e) { error = e; });
  waitUntil([&] { return !controller.isCurrentlyOpening(); });
  EXPECT_EQ(error, DocumentReadError::invalidFormat);
  EXPECT_TRUE(controller.documents().empty());
}

}  // namespace
}  // namespace qd::testing
