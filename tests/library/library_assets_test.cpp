/*
 * Checks how an open library stores asset bytes in its package and finds them again. Storing takes
 * the next free index, writes the file into this device's folder and returns an asset URL with
 * client, index, name, type, size and checksum. The way back computes the path from that URL
 * alone, so a URL can name a file that is not there. Documents keep such URLs and go through the
 * library for the bytes, which stops working once the library is closed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "library_test_support.h"
#include "sync/asset_url.h"
#include "sync/checksum.h"
#include "sync/local_storage.h"
#include "sync/sync_status.h"

namespace qd::testing {
namespace {

class LibraryAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override { library_ = openLibrary(package_); }
  void TearDown() override {
    // One test closes library_ and opens the package anew, so the library closed here is the one
    // held last. The check covers an opening that gave none.
    if (library_) library_->close();
  }
  // The folder of this device's own assets, with a slash at the end. Files of other devices lie
  // beside it under their own client ids.
  QString clientFolder() const {
    return package_.path() + QStringLiteral("assets/") + library_->syncState()->localClientId() +
           QLatin1Char('/');
  }

  TestPackage package_;
  std::shared_ptr<VXLedraLibrary> library_;
};

TEST_F(LibraryAssetsTest, StoresUnderTheNextIndexAndNamesTheBytesWritten) {
  const QByteArray pdf("%PDF-1.4 first");
  const std::optional<QString> first =
      library_->assetStoreLocally(pdf, QStringLiteral("a b.pdf"), QStringLiteral("application/pdf"));
  ASSERT_TRUE(first);
  // The space in the name is encoded as %20, and s is the number of bytes, 14 for this text.
  EXPECT_EQ(*first, QStringLiteral("asset:///%1/0/a%20b.pdf?t=application/pdf&s=%2&d=%3")
                        .arg(library_->syncState()->localClientId())
                        .arg(pdf.size())
                        .arg(checksumText(pdf)));
  // The index is split into groups of three digits, and the path starts with the number of groups.
  // Index 0 is one group and gives 1/0.dat; 1000 is two groups, 1 and 000, and gives 2/1/0.dat,
  // without leading zeros.
  EXPECT_EQ(QFile(clientFolder() + QStringLiteral("1/0.dat")).size(), pdf.size());
  EXPECT_EQ(library_->fileUrlForAssetUrl(*first)->toLocalFile(), clientFolder() + QStringLiteral("1/0.dat"));

  // With neither name nor type given, the URL has an empty name and the default type.
  const std::optional<QString> second = library_->assetStoreLocally("x", std::nullopt, std::nullopt);
  ASSERT_TRUE(second);
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(*second);
  EXPECT_EQ(info->index, 1);
  EXPECT_EQ(info->name, QString());
  EXPECT_EQ(info->type, kDefaultMimeType);
  EXPECT_TRUE(QFileInfo::exists(clientFolder() + QStringLiteral("1/1.dat")));
}

TEST_F(LibraryAssetsTest, IndexThousandGoesToAThreeLevelPathAndSurvivesReopening) {
  // Setting the next index by hand reaches the first two-group path without storing a thousand
  // files.
  library_->syncState()->status().localAssetIndex = 1000;
  const std::optional<QString> stored = library_->assetStoreLocally("thousand", std::nullopt, std::nullopt);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(QFileInfo::exists(clientFolder() + QStringLiteral("2/1/0.dat")));
  library_->close();
  library_ = openLibrary(package_);
  // The index after the one just used has to survive closing; starting again at a lower one would
  // meet files that exist.
  EXPECT_EQ(library_->syncState()->status().localAssetIndex, 1001);
  EXPECT_EQ(assetInfoFromAssetUrl(library_->assetStoreLocally("next", std::nullopt, std::nullopt))->index,
            1001);
}

TEST_F(LibraryAssetsTest, NeverOverwritesAnExistingAssetFile) {
  // Puts a file where index 0 would go, without the library's own index knowing of it.
  QDir().mkpath(clientFolder() + QStringLiteral("1"));
  QFile existing(clientFolder() + QStringLiteral("1/0.dat"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("another device's bytes");
  existing.close();
  const std::optional<QString> stored = library_->assetStoreLocally("mine", std::nullopt, std::nullopt);
  ASSERT_TRUE(stored);
  // Index 0 is taken on disk, so storing moves on to 1, and the next index becomes 2.
  EXPECT_EQ(assetInfoFromAssetUrl(*stored)->index, 1);
  QFile kept(clientFolder() + QStringLiteral("1/0.dat"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("another device's bytes"));
  EXPECT_EQ(library_->syncState()->status().localAssetIndex, 2);
}

TEST_F(LibraryAssetsTest, AssetUrlsThatNameNoFileGiveNoFile) {
  // A foreign scheme and a negative index name no asset, so there is no path for them.
  EXPECT_FALSE(library_->fileUrlForAssetUrl(QStringLiteral("file:///etc/passwd")));
  EXPECT_FALSE(library_->fileUrlForAssetUrl(QStringLiteral("asset:///c/-3/x?t=a&s=1&d=K")));
  // The client is not this device and the file does not exist, yet the path follows from the URL:
  // 1234567 splits into the three groups 1, 234 and 567.
  EXPECT_EQ(
      library_->fileUrlForAssetUrl(QStringLiteral("asset:///other/1234567/x?t=a&s=1&d=K"))->toLocalFile(),
      package_.path() + QStringLiteral("assets/other/3/1/234/567.dat"));
}

TEST_F(LibraryAssetsTest, DocumentsStoreReadAndCopyTheirFiles) {
  std::shared_ptr<DocumentSchema> document = insertDocument(*library_->moc());
  EXPECT_FALSE(document->qyAssetFileUrl());
  EXPECT_FALSE(document->qyAssetData());
  // Without an original the extension is bin. With an original of an unknown type, at the end of
  // this test, there is none.
  EXPECT_EQ(document->qyAssetOriginalPathExtension(), QStringLiteral("bin"));

  document->qyAssetSetWithData("%PDF main", QStringLiteral("scan.pdf"), QStringLiteral("application/pdf"));
  document->qyAssetOriginalSetWithData("\xFF\xD8 jpeg", QStringLiteral("scan.jpg"),
                                       QStringLiteral("image/jpeg"));
  EXPECT_EQ(document->qyAssetData(), QByteArray("%PDF main"));
  EXPECT_EQ(document->qyAssetOriginalData(), QByteArray("\xFF\xD8 jpeg"));
  EXPECT_EQ(document->qyAssetOriginalPathExtension(), QStringLiteral("jpg"));

  QTemporaryDir out;
  const QUrl copy = QUrl::fromLocalFile(out.filePath(QStringLiteral("copy.pdf")));
  document->copyFileToPath(copy);
  QFile copied(copy.toLocalFile());
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("%PDF main"));
  document->copyOriginalFileToPath(copy);  // the destination exists: refused, logged
  // The first readAll left the open file at its end, so reading it again needs a return to the
  // start.
  copied.seek(0);
  EXPECT_EQ(copied.readAll(), QByteArray("%PDF main"));

  document->qyAssetOriginalSetWithData("x", std::nullopt, QStringLiteral("application/x-unknown-kind"));
  EXPECT_EQ(document->qyAssetOriginalPathExtension(), std::nullopt);
}

TEST_F(LibraryAssetsTest, MissingFileKeepsItsUrlButGivesNoData) {
  std::shared_ptr<DocumentSchema> document = insertDocument(*library_->moc());
  // Names a file of another device that is not in the package. The document still gives its
  // location, and just the data is missing.
  document->setQyAsset(QStringLiteral("asset:///elsewhere/4/a.pdf?t=application/pdf&s=3&d=K"));
  EXPECT_TRUE(document->qyAssetFileUrl());
  EXPECT_FALSE(document->qyAssetData());
  document->setQyAsset(QStringLiteral("file:///tmp/a.pdf"));  // logged, stored all the same
  EXPECT_EQ(document->qyAsset(), QStringLiteral("file:///tmp/a.pdf"));
}

TEST(LibraryAssetsWithoutLibraryTest, StoringWithoutLibraryLeavesTheDocumentAsItWas) {
  TestPackage package;
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  std::shared_ptr<DocumentSchema> document = insertDocument(*library->moc());
  document->qyAssetSetWithData("kept", std::nullopt, std::nullopt);
  const std::optional<QString> kept = document->qyAsset();
  // The library object lives on after closing, but it stores nothing more and resolves no URL, not
  // even the one it made itself.
  library->close();
  EXPECT_FALSE(library->assetStoreLocally("x", std::nullopt, std::nullopt));
  EXPECT_FALSE(library->fileUrlForAssetUrl(*kept));
  EXPECT_FALSE(library->tempFolderUrl());
}

}  // namespace
}  // namespace qd::testing
