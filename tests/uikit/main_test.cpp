#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// Widget tests need a QApplication; CTest runs them on the offscreen platform. Data,
// preferences and logs of the run go to a temporary folder, never the real home.
int main(int argc, char** argv) {
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
  qputenv("QUILLDESK_DEFAULTS_FILE", home.filePath(QStringLiteral("defaults.ini")).toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
