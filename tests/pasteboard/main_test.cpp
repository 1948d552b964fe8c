#include "foundation/app_info.h"

#include <QApplication>

#include <gtest/gtest.h>

// Clipboard data and drops belong to a GUI application (offscreen in tests).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("2.1"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
