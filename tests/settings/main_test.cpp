#include <gtest/gtest.h>

#include <QApplication>

// Settings panes are widgets: the tests run inside an application (offscreen).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
