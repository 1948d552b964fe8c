/*
 * Checks how a mixed list of paths, folders and web addresses becomes the list of items to import.
 * Each test builds real files in a temporary folder that also serves as the home folder, then
 * passes both the items and the home path to importCandidates. The result carries the items in
 * import order and the folders that were expanded.
 */
#include "import/module/import_candidates.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

class ImportCandidatesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.isValid()); }

  QString write(const QString& relative, const QByteArray& bytes) {
    const QString path = home_.filePath(relative);
    // Creates the parent folders, so a test can name a nested file directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString pdf(const QString& name) { return write(name, "%PDF-1.4\n%%EOF\n"); }
  QString png(const QString& name) { return write(name, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")); }
  QString jpg(const QString& name) { return write(name, QByteArray::fromHex("ffd8ffe000104a464946")); }

  // Reduces files to their bare names and leaves web addresses whole, keeping the order of the
  // candidates.
  static QStringList names(const ImportCandidates& candidates) {
    QStringList result;
    for (const ImportItem& item : candidates.items) {
      const auto* path = std::get_if<QString>(&item);
      result << (path ? QFileInfo(*path).fileName() : std::get<QUrl>(item).toString());
    }
    return result;
  }

  QTemporaryDir home_;
};

TEST_F(ImportCandidatesTest, PathsOfPdfsComeFirstTheRestReversed) {
  // The PDFs keep their given order, a then c; the others, b.jpg and d.png, come out as d.png,
  // b.jpg.
  const std::vector<ImportItem> items{pdf("a.pdf"), jpg("b.jpg"), pdf("c.pdf"), png("d.png")};
  EXPECT_EQ(names(importCandidates(items, home_.path())),
            (QStringList{"a.pdf", "c.pdf", "d.png", "b.jpg"}));
}

TEST_F(ImportCandidatesTest, AFileGivenTwiceCountsOnce) {
  const QString path = pdf("a.pdf");
  // A path and a file URL for the same file count as one item.
  const std::vector<ImportItem> items{path, QUrl::fromLocalFile(path), path};
  EXPECT_EQ(importCandidates(items, home_.path()).items.size(), 1u);
}

TEST_F(ImportCandidatesTest, FoldersInsideHomeGiveTheirVisibleFiles) {
  pdf("drop/a.pdf");
  pdf("drop/sub/b.pdf");
  pdf("drop/.hidden.pdf");
  const ImportCandidates candidates = importCandidates({home_.filePath("drop")}, home_.path());
  QStringList found = names(candidates);
  // Sorted, so the test does not depend on the order in which a folder is listed.
  found.sort();
  EXPECT_EQ(found, (QStringList{"a.pdf", "b.pdf"}));
  // Only the folder that was given is reported, although its subfolder was read as well.
  EXPECT_EQ(candidates.expandedFolders, QStringList{home_.filePath("drop")});
}

TEST_F(ImportCandidatesTest, FoldersOutsideHomeAndMissingFilesGiveNothing) {
  pdf("drop/a.pdf");
  QTemporaryDir otherHome;
  // The existing folder lies outside the home passed below; the other two are a missing file and
  // an empty path.
  const std::vector<ImportItem> items{home_.filePath("drop"), home_.filePath("gone.pdf"), QString()};
  EXPECT_TRUE(importCandidates(items, otherHome.path()).items.empty());
}

// A library's own files (its stored PDFs, change log, settings) are never documents to import.
TEST_F(ImportCandidatesTest, LibraryPackagesGiveNothing) {
  pdf("drop/a.pdf");
  pdf("drop/Books.quilldesk/assets/k1/1/0.dat");
  write("drop/Books.quilldesk/info.json", "{}");
  // The package suffix counts in capitals too, and at any depth. It must end the folder's name:
  // the PDF below merely contains it and is still imported.
  pdf("drop/sub/Old.QUILLDESK/assets/k2/1/0.dat");
  pdf("drop/not-a-library.quilldesk.pdf");
  QStringList found = names(importCandidates({home_.filePath("drop")}, home_.path()));
  found.sort();
  EXPECT_EQ(found, (QStringList{"a.pdf", "not-a-library.quilldesk.pdf"}));
  EXPECT_TRUE(importCandidates({home_.filePath("drop/Books.quilldesk")}, home_.path()).items.empty());
}

TEST_F(ImportCandidatesTest, AFolderLinkLoopEnds) {
  pdf("drop/a.pdf");
  // The link leads back to the folder that holds it, so a walk that followed it blindly would not
  // end or would list a.pdf again.
  ASSERT_TRUE(QFile::link(home_.filePath("drop"), home_.filePath("drop/loop")));
  EXPECT_EQ(names(importCandidates({home_.filePath("drop")}, home_.path())), QStringList{"a.pdf"});
}

TEST_F(ImportCandidatesTest, WebAddressesPassUnchanged) {
  const QUrl url(QStringLiteral("https://example.com/receipt"));
  EXPECT_EQ(names(importCandidates({url, url}, home_.path())), QStringList{url.toString()});
}

}  // namespace
}  // namespace qd
