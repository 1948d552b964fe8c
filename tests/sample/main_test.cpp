#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/app_info.h"

int main(int argc, char** argv) {
  // The sample-library command of the File menu needs widgets.
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("0.0"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
