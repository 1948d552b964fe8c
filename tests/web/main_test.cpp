#include "import/html/html_rendering_setup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Pages render in a GUI application, prepared as the program prepares its own.
// Temporary files go to a folder of this run, so a test sees only the files it left.
int main(int argc, char** argv) {
  QTemporaryDir temporary;
  qputenv("TMPDIR", temporary.path().toUtf8());
  qd::prepareHTMLRendering();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
