#include <QCoreApplication>

#include <gtest/gtest.h>

// Tests run with a QCoreApplication so queues, timers and settings behave as in the program.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
