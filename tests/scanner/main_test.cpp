#include <QApplication>

#include <gtest/gtest.h>

// The scanner window is a widget: the tests run with a QApplication on the offscreen platform.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
