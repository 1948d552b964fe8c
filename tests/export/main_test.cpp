#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/app_info.h"

// The column table is a widget and the corner texts are drawn with Qt's painter.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("0.0"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
