/*
 * Writes tag names to a file and reads them back, expecting no value for an untagged or missing
 * file, and skips the rest where the file system cannot store them.
 */
#include "platform/kit/file_tags.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(FileTags, ReadBackWhatWasWrittenAndNothingForAnUntaggedFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_FALSE(vxFileTagNames(path));
  if (!setFileTagNames(path, {QStringLiteral("Steuer"), QStringLiteral("Büro 2026")}))
    GTEST_SKIP() << "this file system keeps no user extended attributes";
  EXPECT_EQ(vxFileTagNames(path), (QStringList{QStringLiteral("Steuer"), QStringLiteral("Büro 2026")}));
  // Setting an empty list removes the tags, so reading gives no value again.
  EXPECT_TRUE(setFileTagNames(path, {}));
  EXPECT_FALSE(vxFileTagNames(path));
  EXPECT_FALSE(vxFileTagNames(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace qd
