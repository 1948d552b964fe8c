#include "test_files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qd::testing {

QByteArray readBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

}  // namespace qd::testing
