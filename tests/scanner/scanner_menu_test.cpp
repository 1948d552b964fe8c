/*
 * Checks that openScannerWindow returns the open window when the mode is unchanged, replaces it
 * when the mode changes, and stores the mode in the user defaults.
 */
#include "import/menu/import_file_menu.h"
#include "import/scanner/scanner_window.h"
#include "platform/kit/user_defaults.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(ScannerMenuTest, OneWindowPerModeAndTheModeIsStored) {
  // QPointer becomes null once the window is deleted, which the wait below relies on.
  QPointer<ScannerWindow> memory = openScannerWindow(false);
  EXPECT_FALSE(UserDefaults::standard().boolValue(kScannerShowFileType));
  EXPECT_EQ(openScannerWindow(false), memory.data());
  ScannerWindow* files = openScannerWindow(true);
  EXPECT_TRUE(UserDefaults::standard().boolValue(kScannerShowFileType));
  EXPECT_TRUE(QTest::qWaitFor([&] { return memory.isNull(); }, 5000)) << "the memory-mode window is released";
  EXPECT_TRUE(files->isVisible());
  files->close();
  UserDefaults::standard().remove(kScannerShowFileType);
}

}  // namespace
}  // namespace qd
