/*
 * Reads whole files for tests and builds paths below the compiled-in artifacts folder, creating
 * first whatever parent folders the name contains.
 */
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qd::testing {

QByteArray readBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QString artifactPath(const QString& name) {
  const QString path = QStringLiteral(QUILLDESK_ARTIFACTS "/") + name;
  QDir().mkpath(QFileInfo(path).absolutePath());
  return path;
}

}  // namespace qd::testing
