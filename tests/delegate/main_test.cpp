#include <gtest/gtest.h>

#include <QApplication>

#include "import/module/vx_import.h"
#include "library/library_sync_engine.h"
#include "window/main_view_controller.h"

// The delegate runs inside the application, with the program's libraries and modules.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qd::installLibrarySyncEngine();
  qd::VXImport::registerWithLibraries();
  qd::VXMainViewController::install();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
