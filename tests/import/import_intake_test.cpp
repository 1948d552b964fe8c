// What an import makes of a file whose name lies about it: the leading bytes decide.

#include <QStringEncoder>

#include "import/module/content_type.h"
#include "import_library_fixture.h"
#include "sync/asset_url.h"
#include "text_pdf.h"

namespace qd::test {
namespace {

TEST(ContentTypeTest, TheLeadingBytesNameTheKind) {
  // Writes a byte order mark and two bytes per character, so a plain search for "<?xml" in the raw
  // bytes would miss the declaration.
  QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  const QByteArray utf16Xml = utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Invoice/>"));
  struct Case {
    const char* label;
    QByteArray bytes;
    QString type;
  };
  // The TIFF headers contain zero bytes, hence the explicit length of 8; without it QByteArray
  // would stop at the first zero. The PDF header is found even behind 200 blanks. An empty type
  // means that the bytes match no known kind, as for plain text, a zip archive and empty input.
  const Case cases[] = {
      {"pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "application/pdf"},
      {"pdf after junk", QByteArray(200, ' ') + "%PDF-1.4\n", "application/pdf"},
      {"png", whitePng({300, 200}), "image/png"},
      {"jpeg", QByteArray::fromHex("ffd8ffe000104a464946"), "image/jpeg"},
      {"tiff, little-endian", QByteArray("II*\0\x08\0\0\0", 8), "image/tiff"},
      {"tiff, big-endian", QByteArray("MM\0*\0\0\0\x08", 8), "image/tiff"},
      {"xml", "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<Invoice/>", "application/xml"},
      {"xml in utf-16", utf16Xml, "application/xml"},
      {"html", "<!DOCTYPE html>\n<html><body>Hi</body></html>", "text/html"},
      {"mail", "Return-Path: <a@example.org>\r\nFrom: A <a@example.org>\r\nSubject: Invoice\r\n\r\nBody",
       "message/rfc822"},
      {"plain text", "Invoice 4711\nTotal 119.00", ""},
      {"zip", QByteArray::fromHex("504b0304") + QByteArray(40, '\0'), ""},
      {"nothing", QByteArray(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(contentTypeOf(c.bytes), c.type) << c.label;
}

using ImportIntakeTest = ImportLibraryTest;

TEST_F(ImportIntakeTest, AnImageNamedPdfIsImportedAsTheImageItIs) {
  const QByteArray png = whitePng({300, 200});
  ASSERT_TRUE(importAndWait({write(QStringLiteral("scan.pdf"), png)}));
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  // asset is the PDF the library works with, assetOriginal the file as it arrived. Since the bytes
  // are a PNG, the file needs converting despite its name, and the equal size shows that the
  // original was kept at full length.
  const std::optional<AssetInfo> asset = assetInfoFromAssetUrl(docs.front()->text(QStringLiteral("asset")));
  const std::optional<AssetInfo> original = assetInfoFromAssetUrl(docs.front()->text(QStringLiteral("assetOriginal")));
  ASSERT_TRUE(asset && original);
  EXPECT_EQ(asset->type, QStringLiteral("application/pdf"));
  EXPECT_EQ(original->type, QStringLiteral("image/png"));
  EXPECT_EQ(original->size, png.size());
  // Set for an image even when, as here, it shows nothing to recognise.
  EXPECT_TRUE(docs.front()->flag(QStringLiteral("ocr")));
}

TEST_F(ImportIntakeTest, APdfNamedJpgIsImportedAsThePdfItIs) {
  // Shared with the import, so the test can read messages and progress from it after the batch has
  // ended.
  auto session = std::make_shared<VXImportSession>();
  ASSERT_TRUE(importAndWait({write(QStringLiteral("photo.jpg"), invoicePdf())}, session));
  EXPECT_TRUE(session->errorMessages().isEmpty()) << session->errorMessages().join('\n').toStdString();
  EXPECT_EQ(session->currentItem(), QStringLiteral("photo.jpg")) << "the progress line names the file begun last";
  const auto docs = documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_TRUE(
      docs.front()->text(QStringLiteral("content")).value_or(QString()).contains(QStringLiteral("Printer paper")));
  // A real PDF needs no conversion, so no separate original is stored, whatever the name says.
  EXPECT_FALSE(docs.front()->text(QStringLiteral("assetOriginal")));
}

}  // namespace
}  // namespace qd::test
