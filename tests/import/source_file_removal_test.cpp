/*
 * Checks both what removeSourceFile reports and, for the two moves, what is left on disk. Each
 * test works in its own QTemporaryDir, which is deleted with its contents when the test ends.
 */
#include "import/module/source_file_removal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

// The QFile closes as it goes out of scope, so the content is on disk before the caller uses the
// returned path.
QString writeFile(const QTemporaryDir& dir, const QString& name) {
  QFile file(dir.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("receipt");
  return file.fileName();
}

TEST(SourceFileRemovalTest, GoesToTheTrashOfTheDataFolder) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, QStringLiteral("r.pdf"));
  EXPECT_EQ(removeSourceFile(path), SourceRemoval::Trashed);
  EXPECT_FALSE(QFile::exists(path));
}

TEST(SourceFileRemovalTest, WithoutTrashItMovesIntoAFolderBeside) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, QStringLiteral("r.pdf"));
  // The second argument replaces the trash step, and its false result forces the fallback folder.
  const SourceRemoval removal = removeSourceFile(path, [](const QString&) { return false; });
  EXPECT_EQ(removal, SourceRemoval::MovedBeside);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral(".LedraTrash/r.pdf"))));
}

TEST(SourceFileRemovalTest, AMissingFileStaysMissing) {
  QTemporaryDir dir;
  EXPECT_EQ(removeSourceFile(dir.filePath(QStringLiteral("gone.pdf")), [](const QString&) { return false; }),
            SourceRemoval::Kept);
  EXPECT_EQ(removeSourceFile(dir.filePath(QStringLiteral("gone.pdf"))), SourceRemoval::Kept);
}

}  // namespace
}  // namespace qd
