#include <gtest/gtest.h>

#include <QCoreApplication>

#include "foundation/app_info.h"

// Tests run with a QCoreApplication so queues, timers and settings behave as in the program.
// They carry the program's name, so that the program run by the command-line tests finds
// the local storage the tests made.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("0.0"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
