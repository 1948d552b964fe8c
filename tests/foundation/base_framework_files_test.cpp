/*
 * Checks the private temporary folder and the short ids against the real file system. The folder
 * is state of the whole process: the first request makes it, later ones return the same path, and
 * destroying it lets the next request make another. Each test that uses it therefore destroys it
 * at its end, so the next one starts without it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/kit/private_temp_folder.h"
#include "platform/kit/short_id.h"

namespace qd {
namespace {

TEST(BaseFrameworkTempFolder, IsPrivateToTheUserAndGivesFreshNames) {
  const QString folder = privateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_EQ(privateTempFolder(), folder);  // one per process
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
  // The mask drops the file type bits that st_mode also carries. What remains must be exactly
  // 0700, with no access for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const QString first = privateTempFolderFileNameWithSuffix(QStringLiteral("export.pdf"));
  const QString second = privateTempFolderFileNameWithSuffix(QStringLiteral("export.pdf"));
  EXPECT_NE(first, second);
  EXPECT_EQ(QFileInfo(first).absolutePath(), folder);
  EXPECT_TRUE(first.endsWith(QStringLiteral("-export.pdf")));
  EXPECT_FALSE(QFileInfo::exists(first));  // a name, not a file
  destroyPrivateTempFolder();
}

TEST(BaseFrameworkTempFolder, DestroyingRemovesOnlyTheFolderItMade) {
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  QFile kept(outside.filePath(QStringLiteral("kept.txt")));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("kept");
  kept.close();

  const QString folder = privateTempFolder();
  QFile made(privateTempFolderFileNameWithSuffix(QStringLiteral("a.txt")));
  // Really creates the file, so that the removal below has to deal with a folder that is not
  // empty.
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  // A link inside the folder to a folder outside: removal must not follow it.
  ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("/link")));

  destroyPrivateTempFolder();
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("kept.txt"))));
  destroyPrivateTempFolder();  // nothing left to remove: no error, nothing else touched

  // The new folder has a new name, so a path kept from before the destruction is no longer valid.
  const QString next = privateTempFolder();
  EXPECT_NE(next, folder);
  EXPECT_TRUE(QFileInfo(next).isDir());
  destroyPrivateTempFolder();
}

TEST(BaseFrameworkShortId, IsEightHexDigitsAndVaries) {
  const QString id = uidShort();
  EXPECT_EQ(id.size(), 8);
  // Letters must be upper case; an id with a to f fails here.
  for (const QChar c : id) EXPECT_TRUE(c.isDigit() || (c >= u'A' && c <= u'F')) << id.toStdString();
  EXPECT_NE(uidShort(), uidShort());
}

}  // namespace
}  // namespace qd
