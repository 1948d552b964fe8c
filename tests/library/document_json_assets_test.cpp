// The stored files of a document in its JSON object, and copies of them made from it into
// the library as new assets; file locations that are no regular local file are refused.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "library_test_support.h"
#include "model/document_json.h"
#include "platform/kit/log.h"
#include "sync/asset_url.h"
#include "sync/checksum.h"

namespace qd::testing {
namespace {

// Returns the digest as lowercase hex, so two files can be compared by content. A file that cannot
// be opened marks the test as failed, naming its path, and does not stop it.
QByteArray sha256(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Fixture with an open library and one document, original_, which has a PDF as its main file and a
// JPEG as its original. Tests read the JSON object of that document or pass an object to imported,
// which runs the opposite direction on a new document.
class DocumentJSONAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(files_.isValid());
    library_ = openLibrary(package_);
    // The url in an asset object is resolved through the current library: with another, unopened
    // one current, the object has no url.
    library_->makeCurrent();
    original_ = insertDocument(*library_->moc());
    original_->qyAssetSetWithData("%PDF-1.4 the main file", QStringLiteral("scan.pdf"), QStringLiteral("application/pdf"));
    original_->qyAssetOriginalSetWithData("\xFF\xD8\xFF the photo", QStringLiteral("scan.jpg"),
                                          QStringLiteral("image/jpeg"));
  }
  void TearDown() override {
    // If the assertion at the top of SetUp fails, SetUp returns early but TearDown still runs, and
    // library_ is then null.
    if (library_) library_->close();
  }
  // The new document is inserted into the library's context but not saved; the tests look at the
  // object in memory.
  std::shared_ptr<DocumentSchema> imported(const Value& object) {
    auto document = insertDocument(*library_->moc());
    document->fromJSONObject(object);
    return document;
  }
  // A file among the library's own files, the only place asset objects are read from.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString folder = package_.path() + QStringLiteral("assets/by-hand");
    EXPECT_TRUE(QDir().mkpath(folder));
    QFile out(QDir(folder).filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // The file is closed when out goes out of scope, so its bytes are written by the time the
    // caller uses the path.
    return out.fileName();
  }
  // Builds the smallest object used for an import, with a location and a type identifier and
  // without size or checksum.
  static Value assetObject(const QString& url, const QString& uti = QStringLiteral("com.adobe.pdf")) {
    return Value{{"asset", Value{{"url", url}, {"uti", uti}}}};
  }

  TestPackage package_;
  // A folder outside the package, used for locations that do not belong to the library.
  QTemporaryDir files_;
  std::shared_ptr<VXLedraLibrary> library_;
  std::shared_ptr<DocumentSchema> original_;
};

TEST_F(DocumentJSONAssetsTest, AssetObjectsDescribeTheStoredFiles) {
  const Value json = original_->toJSONObject();
  const Value& asset = json["asset"];
  EXPECT_EQ(asset["type"], Value("application/pdf"));
  EXPECT_EQ(asset["uti"], Value("com.adobe.pdf"));
  EXPECT_EQ(asset["ext"], Value("pdf"));
  // The text "%PDF-1.4 the main file" is 22 bytes long.
  EXPECT_EQ(asset["size"], Value(int64_t(22)));
  EXPECT_EQ(asset["sha1"], Value(checksumText("%PDF-1.4 the main file")));
  EXPECT_EQ(asset["url"], Value(original_->qyAssetFileUrl()->toString(QUrl::FullyEncoded)));
  EXPECT_EQ(json["assetOriginal"]["uti"], Value("public.jpeg"));
  EXPECT_EQ(json["assetUrl"], Value(*original_->qyAsset()));

  // These URLs are set by hand and no file stands behind them. The first has no t parameter and
  // the second a type without a known identifier; both fall back to public.data, and the first
  // also to the default type and the extension data.
  original_->setValue("asset", QStringLiteral("asset:///client/7/x?s=3&d=abc"));
  original_->setValue("assetOriginal", QStringLiteral("asset:///client/8/x?t=application/x-quilldesk-unknown&s=3&d=abc"));
  const Value untyped = original_->toJSONObject();
  EXPECT_EQ(untyped["asset"]["type"], Value("application/octet-stream"));
  EXPECT_EQ(untyped["asset"]["uti"], Value("public.data"));
  EXPECT_EQ(untyped["asset"]["ext"], Value("data"));
  EXPECT_EQ(untyped["assetOriginal"]["uti"], Value("public.data"));
}

TEST_F(DocumentJSONAssetsTest, WithNoLibraryOpenAssetObjectsHaveNoUrl) {
  const Value before = original_->toJSONObject();
  // This library is created but not opened, and it takes the place of the current one. Everything
  // except url stays the same, as the comparison below shows by removing that key from the earlier
  // object.
  auto other = VXLedraLibrary::create();
  other->makeCurrent();
  const Value json = original_->toJSONObject();
  EXPECT_FALSE(json["asset"].contains("url"));
  Value expected = before["asset"];
  expected.remove("url");
  EXPECT_EQ(json["asset"], expected);
}

TEST_F(DocumentJSONAssetsTest, ADuplicateGetsCopiesOfTheFilesAsNewAssets) {
  // The object goes through both directions, toJSONObject and then fromJSONObject. The copy has to
  // own its files: its asset URLs and its file path differ from the original's, while the bytes
  // are equal.
  const auto copy = imported(original_->toJSONObject());
  ASSERT_TRUE(copy->qyAsset());
  ASSERT_TRUE(copy->qyAssetOriginal());
  EXPECT_NE(*copy->qyAsset(), *original_->qyAsset());
  EXPECT_NE(*copy->qyAssetOriginal(), *original_->qyAssetOriginal());
  const QString copyFile = copy->qyAssetFileUrl()->toLocalFile();
  EXPECT_NE(copyFile, original_->qyAssetFileUrl()->toLocalFile());
  EXPECT_EQ(sha256(copyFile), sha256(original_->qyAssetFileUrl()->toLocalFile()));
  EXPECT_EQ(sha256(copy->qyAssetOriginalFileUrl()->toLocalFile()),
            sha256(original_->qyAssetOriginalFileUrl()->toLocalFile()));

  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(copy->qyAsset());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->type, "application/pdf") << "the type comes back from the type identifier";
  // The name scan.pdf is not carried over to the copy, which gets this fixed name.
  EXPECT_EQ(info->name, "unnamed");
  EXPECT_EQ(info->checksum, assetInfoFromAssetUrl(original_->qyAsset())->checksum);
  EXPECT_EQ(assetInfoFromAssetUrl(copy->qyAssetOriginal())->type, "image/jpeg");
}

TEST_F(DocumentJSONAssetsTest, LocationsThatAreNoRegularLocalFileAreRefused) {
  QStringList warnings;
  // Collects warnings so that each refusal can be checked by its message and not just by the
  // missing asset.
  const int handler = LumoLog::shared().addHandler([&](const LogLine& line) {
    if (line.level == kLogWarning) warnings << line.message;
  });
  // Two remote schemes, a device that would deliver bytes without end if it were read, and a
  // folder. Each must be refused before its content is read.
  const QString cases[] = {
      QStringLiteral("https://example.com/invoice.pdf"),
      QStringLiteral("ftp://example.com/invoice.pdf"),
      QStringLiteral("file:///dev/zero"),
      QUrl::fromLocalFile(files_.path()).toString(),
  };
  for (const QString& url : cases) {
    warnings.clear();
    const auto document = imported(assetObject(url));
    EXPECT_FALSE(document->qyAsset()) << url.toStdString();
    EXPECT_EQ(warnings.filter(QStringLiteral("Refusing to read")).size(), 1) << url.toStdString();
  }
  // The handler refers to the local warnings list, so it has to go before the test returns. The
  // loop uses EXPECT, which does not return early, and so this line is reached after a failed case
  // too.
  LumoLog::shared().removeHandler(handler);
}

TEST_F(DocumentJSONAssetsTest, MissingEmptyOrUntypedFilesAreHandledQuietly) {
  EXPECT_FALSE(imported(assetObject(QUrl::fromLocalFile(files_.filePath("absent.pdf")).toString()))->qyAsset());
  // The empty file lies among the library's own files, so its emptiness is what keeps it from
  // being stored and not its place.
  EXPECT_FALSE(imported(assetObject(QUrl::fromLocalFile(file("empty.pdf", {})).toString()))->qyAsset());
  EXPECT_FALSE(imported(assetObject(QStringLiteral("relative/path.pdf")))->qyAsset());

  // The identifier public.data leads to no specific type, so the file is stored with the default
  // type. Its size is that of "bytes", 5.
  const auto untyped =
      imported(assetObject(QUrl::fromLocalFile(file("a.bin", "bytes")).toString(), QStringLiteral("public.data")));
  const std::optional<AssetInfo> info = assetInfoFromAssetUrl(untyped->qyAsset());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->type, kDefaultMimeType) << "stored without a type";
  EXPECT_EQ(info->size, 5);

  const QString spaced = file("my scan.pdf", "%PDF-1.4 spaced");
  // The space stays unencoded instead of becoming %20, and the location must still be understood.
  EXPECT_TRUE(imported(assetObject(QStringLiteral("file://") + spaced))->qyAsset()) << "a URL written by hand";
}

}  // namespace
}  // namespace qd::testing
