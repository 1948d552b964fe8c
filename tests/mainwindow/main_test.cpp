#include <gtest/gtest.h>

#include <QApplication>

#include "export/vx_export.h"
#include "foundation/app_info.h"
#include "import/html/html_rendering_setup.h"
#include "import/module/vx_import.h"
#include "library/library_sync_engine.h"
#include "window/main_view_controller.h"

// The main window needs a QApplication; CTest runs it on the offscreen platform. The program's
// name is the application's, so the program run by the dump tests finds the tests' local storage.
// The dashboard's page renders in software, as the program prepares its web pages.
int main(int argc, char** argv) {
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  qd::prepareHTMLRendering();
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("0.0"));
  qd::installLibrarySyncEngine();
  qd::VXImport::registerWithLibraries();
  qd::VXExport::registerWithLibraries();  // the list prints through the exporter
  qd::VXMainViewController::install();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
