#include <gtest/gtest.h>

#include <QCoreApplication>

#include "foundation/app_info.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("0.0"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
