/*
 * Checks that an atomic write either replaces the whole target or leaves the folder as it was, and
 * that whole-file reads tell a missing file from an unreadable one. The failure tests list the
 * folder afterwards, because a leftover temporary file would show only there.
 */
#include "platform/kit/atomic_file.h"

#include "sync_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::readBytes;
using testing::writeBytes;

class AtomicFileTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  // Hidden entries are listed too, so a temporary file with a leading dot would also be noticed.
  QStringList entries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

  QTemporaryDir dir_;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
  writeBytes(path("f.json"), "old contents");
  ASSERT_TRUE(writeFileAtomically(path("f.json"), "new"));
  EXPECT_EQ(readBytes(path("f.json")), "new");
  EXPECT_EQ(entries(), QStringList{"f.json"});
}

TEST_F(AtomicFileTest, WholeReadGivesEveryByte) {
  QByteArray bytes(300000, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(writeFileAtomically(path("big"), bytes));
  EXPECT_EQ(readWholeFile(path("big")), bytes);
  ASSERT_TRUE(writeFileAtomically(path("empty"), {}));
  // An empty file must give a value without bytes; an absent value would not compare equal.
  EXPECT_EQ(readWholeFile(path("empty")), QByteArray());
}

TEST_F(AtomicFileTest, MissingFileReadsAsAbsentAndSaysSo) {
  FileReadError error;
  EXPECT_FALSE(readWholeFile(path("nothing"), &error));
  EXPECT_TRUE(error.missing);
}

TEST_F(AtomicFileTest, FolderIsUnreadableButNotMissing) {
  FileReadError error;
  EXPECT_FALSE(readWholeFile(dir_.path(), &error));
  EXPECT_FALSE(error.missing);
  EXPECT_FALSE(error.message.isEmpty());
}

TEST_F(AtomicFileTest, FailedWriteIntoReadOnlyFolderKeepsTheOldFileWhole) {
  writeBytes(path("f.json"), "old contents");
  // Declared after the old file is written, and destroyed before the fixture's dir_, so the folder
  // is writable again when it is removed.
  testing::ReadOnlyFolder readOnly(dir_.path());
  if (!readOnly.effective()) GTEST_SKIP() << "cannot make a folder read-only here";
  QString error;
  EXPECT_FALSE(writeFileAtomically(path("f.json"), "new", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readBytes(path("f.json")), "old contents");
  EXPECT_EQ(entries(), QStringList{"f.json"});
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporaryFile) {
  // A non-empty folder at the target cannot be replaced by a file.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("target/inner"));
  QString error;
  EXPECT_FALSE(writeFileAtomically(path("target"), "new", &error));
  // This prefix shows that the write got as far as replacing the target, when the temporary file
  // already existed.
  EXPECT_TRUE(error.startsWith("Cannot replace")) << error.toStdString();
  EXPECT_EQ(entries(), QStringList{"target"});
}

TEST_F(AtomicFileTest, MissingFolderFailsWithoutCreatingIt) {
  EXPECT_FALSE(writeFileAtomically(path("absent/f.json"), "x"));
  EXPECT_FALSE(QDir(path("absent")).exists());
}

}  // namespace
}  // namespace qd
