#include <gtest/gtest.h>

#include <QApplication>

// The shell's services run inside the application, with its platform (offscreen in tests).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
