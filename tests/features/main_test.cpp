#include <QGuiApplication>

#include <gtest/gtest.h>

// A GUI application: the corpus is drawn with QPdfWriter, which needs fonts. Offscreen also
// when CTest lists the tests, which it does without the tests' environment.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
