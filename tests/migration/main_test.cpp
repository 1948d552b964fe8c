#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/app_info.h"

// The migration offers itself in alerts and a save panel, so the tests run a widget
// application (offscreen).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("0.0"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
