/*
 * Runs helpers for telling file types, listing, moving and removing against real files in a
 * temporary folder. A test builds its tree with write and mkpath, hands the helpers full paths
 * made by path, and checks their return values and what is left on disk. The fixture owns the
 * folder; googletest creates a new fixture for each test, and QTemporaryDir deletes the folder
 * with its contents at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/kit/file_listing.h"
#include "platform/kit/file_moves.h"
#include "platform/kit/file_types.h"

namespace qd {
namespace {

class KitFilesTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works with paths below a
  // folder that was never created.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& relative) const { return dir_.filePath(relative); }
  // Creates missing parent folders and replaces the content of an existing file. The file is
  // closed when this method returns, so the bytes are there for the helper called next.
  // ASSERT_TRUE leaves only this method, and the calling test goes on after a failure.
  void write(const QString& relative, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // Returns an empty array for a file that cannot be opened, just as for an empty one, so the
  // tests compare with non-empty content.
  QByteArray read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
};

TEST_F(KitFilesTest, TellsFilesFoldersAndTheirTypes) {
  write(QStringLiteral("scan.pdf"), "%PDF-1.4\n%âãÏÓ\n");
  write(QStringLiteral("invoice.xml"), "<?xml version=\"1.0\"?><Invoice/>");
  QDir().mkpath(path(QStringLiteral("Books.quilldesk")));
  QDir().mkpath(path(QStringLiteral("Plain folder")));

  EXPECT_TRUE(vxIsFile(path(QStringLiteral("scan.pdf"))));
  EXPECT_FALSE(vxIsDir(path(QStringLiteral("scan.pdf"))));
  EXPECT_TRUE(vxIsDir(path(QStringLiteral("Plain folder"))));
  EXPECT_FALSE(vxIsFile(path(QStringLiteral("Plain folder"))));
  EXPECT_FALSE(vxIsFile(path(QStringLiteral("missing"))));
  EXPECT_FALSE(vxIsFile(QString()));

  EXPECT_EQ(vxFileUTI(path(QStringLiteral("scan.pdf"))), QStringLiteral("application/pdf"));
  EXPECT_EQ(vxFileUTI(path(QStringLiteral("missing"))), QString());
  EXPECT_TRUE(vxIsFileOfTypes(path(QStringLiteral("scan.pdf")),
                              {QStringLiteral("image/png"), QStringLiteral("application/pdf")}));
  EXPECT_FALSE(vxIsFileOfTypes(path(QStringLiteral("scan.pdf")), {QStringLiteral("image/png")}));
  // Conformance follows the type hierarchy: XML is text.
  EXPECT_TRUE(vxIsFileOfTypes(path(QStringLiteral("invoice.xml")), {QStringLiteral("text/plain")}));
  // A folder is refused even when its own type is in the list, since only files can match.
  EXPECT_FALSE(vxIsFileOfTypes(path(QStringLiteral("Plain folder")), {QStringLiteral("inode/directory")}));
}

// A package here is a folder whose name ends like that of a known file type. Types in the second
// argument are excluded, so Photos.zip no longer counts once application/zip is named. A real file
// with such a name is no package.
TEST_F(KitFilesTest, PackagesAreFoldersNamedLikeATypedFile) {
  QDir().mkpath(path(QStringLiteral("Photos.zip")));
  QDir().mkpath(path(QStringLiteral("Plain folder")));
  write(QStringLiteral("real.zip"), "PK\x03\x04");
  EXPECT_TRUE(vxIsFilePackage(path(QStringLiteral("Photos.zip"))));
  EXPECT_FALSE(vxIsFilePackage(path(QStringLiteral("Photos.zip")), {QStringLiteral("application/zip")}));
  EXPECT_FALSE(vxIsFilePackage(path(QStringLiteral("Plain folder"))));
  EXPECT_FALSE(vxIsFilePackage(path(QStringLiteral("real.zip"))));
}

TEST_F(KitFilesTest, ListsEntriesAndVisibleFilesBelow) {
  write(QStringLiteral("b.pdf"), "b");
  write(QStringLiteral(".hidden.pdf"), "h");
  write(QStringLiteral("sub/a.pdf"), "a");
  write(QStringLiteral("sub/deeper/c.txt"), "c");
  write(QStringLiteral(".git/config"), "x");
  write(QStringLiteral("sub/.cache/d.pdf"), "d");

  // This listing gives sorted bare names of one level, hidden ones included. The recursive one
  // gives full paths of files only and skips hidden files and everything below hidden folders, so
  // sub/.cache/d.pdf is missing although its own name is visible.
  EXPECT_EQ(vxListDir(dir_.path()), (QStringList{QStringLiteral(".git"), QStringLiteral(".hidden.pdf"),
                                                 QStringLiteral("b.pdf"), QStringLiteral("sub")}));
  EXPECT_EQ(vxListAllVisibleFilesInSubFolders(dir_.path()),
            (QStringList{path(QStringLiteral("b.pdf")), path(QStringLiteral("sub/a.pdf")),
                         path(QStringLiteral("sub/deeper/c.txt"))}));
  EXPECT_TRUE(vxListDir(path(QStringLiteral("missing"))).isEmpty());
  EXPECT_TRUE(vxListAllVisibleFilesInSubFolders(path(QStringLiteral("b.pdf"))).isEmpty());
}

// The link inside sub points back to the top folder. Following it would find the same file again
// as sub/loop/sub/a.pdf, and so on without end; the link itself is not listed either.
TEST_F(KitFilesTest, SymbolicLinkLoopsDoNotMakeTheListingEndless) {
  write(QStringLiteral("sub/a.pdf"), "a");
  ASSERT_TRUE(QFile::link(dir_.path(), path(QStringLiteral("sub/loop"))));
  EXPECT_EQ(vxListAllVisibleFilesInSubFolders(dir_.path()), QStringList{path(QStringLiteral("sub/a.pdf"))});
}

TEST_F(KitFilesTest, MovesWithoutOverwriting) {
  write(QStringLiteral("in/new.pdf"), "new");
  write(QStringLiteral("out/taken.pdf"), "kept");
  QDir().mkpath(path(QStringLiteral("out")));

  EXPECT_TRUE(vxMove(path(QStringLiteral("in/new.pdf")), path(QStringLiteral("out/new.pdf"))));
  EXPECT_EQ(read(QStringLiteral("out/new.pdf")), "new");
  EXPECT_FALSE(vxIsFile(path(QStringLiteral("in/new.pdf"))));

  // A taken target makes the move fail and leaves both files as they were, so neither content is
  // lost.
  EXPECT_FALSE(vxMove(path(QStringLiteral("out/new.pdf")), path(QStringLiteral("out/taken.pdf"))));
  EXPECT_EQ(read(QStringLiteral("out/taken.pdf")), "kept");
  EXPECT_EQ(read(QStringLiteral("out/new.pdf")), "new");

  EXPECT_FALSE(vxMove(path(QStringLiteral("missing")), path(QStringLiteral("out/other.pdf"))));
  // A folder moves as a whole, with the files in it.
  EXPECT_TRUE(vxMove(path(QStringLiteral("out")), path(QStringLiteral("moved"))));
  EXPECT_EQ(read(QStringLiteral("moved/taken.pdf")), "kept");
}

// A plain rename cannot cross file systems, so the move has to copy the tree and then delete the
// source. The checks therefore look at both ends: the old folder is gone, and a file from a
// subfolder arrived with its content.
TEST_F(KitFilesTest, MovesAcrossFileSystems) {
  // /dev/shm is a tmpfs on Linux, apart from the temporary folder's file system in most setups.
  QTemporaryDir other(QStringLiteral("/dev/shm/quilldesk-XXXXXX"));
  if (!other.isValid()) GTEST_SKIP() << "no second file system";
  write(QStringLiteral("tree/a.pdf"), "a");
  write(QStringLiteral("tree/sub/b.pdf"), "b");
  const QString target = other.filePath(QStringLiteral("tree"));
  EXPECT_TRUE(vxMove(path(QStringLiteral("tree")), target));
  EXPECT_FALSE(vxIsDir(path(QStringLiteral("tree"))));
  QFile moved(target + QStringLiteral("/sub/b.pdf"));
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), "b");
}

// A folder is removed even when it still holds files. Removing something that no longer exists
// returns false, as does an empty path.
TEST_F(KitFilesTest, RemovesFilesAndFolders) {
  write(QStringLiteral("a.pdf"), "a");
  write(QStringLiteral("folder/b.pdf"), "b");
  EXPECT_TRUE(vxRemoveFile(path(QStringLiteral("a.pdf"))));
  EXPECT_FALSE(vxIsFile(path(QStringLiteral("a.pdf"))));
  EXPECT_TRUE(vxRemoveFile(path(QStringLiteral("folder"))));
  EXPECT_FALSE(vxIsDir(path(QStringLiteral("folder"))));
  EXPECT_FALSE(vxRemoveFile(path(QStringLiteral("a.pdf"))));
  EXPECT_FALSE(vxRemoveFile(QString()));
}

// The link leads to a folder, so removal must delete the link itself and not descend through it,
// which would delete keep/a.pdf.
TEST_F(KitFilesTest, RemovingALinkKeepsItsTarget) {
  write(QStringLiteral("keep/a.pdf"), "a");
  ASSERT_TRUE(QFile::link(path(QStringLiteral("keep")), path(QStringLiteral("link"))));
  EXPECT_TRUE(vxRemoveFile(path(QStringLiteral("link"))));
  EXPECT_EQ(read(QStringLiteral("keep/a.pdf")), "a");
}

}  // namespace
}  // namespace qd
