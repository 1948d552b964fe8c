#include <gtest/gtest.h>

#include <QApplication>

// Windows need a QApplication; CTest runs them on the offscreen platform. The temporary home of
// the run is set up by the test environment before any test.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
