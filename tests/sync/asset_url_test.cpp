/*
 * Checks both directions of the asset URL format, from parts to text and back, and the file
 * details that feed it. Tables of texts pin what the parser accepts, what it rejects with one
 * logged warning, and what it rejects without logging. The checksum tests then write files into a
 * temporary folder and compare the values read from disk with those computed from the same bytes
 * in memory.
 */
#include "sync/asset_url.h"

#include "sync/checksum.h"
#include "sync_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::writeBytes;

TEST(AssetUrl, IsBuiltInItsFixedOrder) {
  const AssetFileInfo info{512, "application/pdf", "Invoice 12.pdf", "C"};
  EXPECT_EQ(assetUrl("7bk3", 12, info), "asset:///7bk3/12/Invoice%2012.pdf?t=application/pdf&s=512&d=C");
  // AssetInfo takes the checksum before the name, while AssetFileInfo above takes the name before
  // the checksum. Both are texts, so swapping them still compiles. In the name, the slash stays
  // plain while percent, space and question mark are escaped; the plus signs in type and checksum
  // stay as they are.
  const AssetInfo parts{"7bk3", -1, 0, "image/svg+xml", "a+b", "folder/50% off?.svg"};
  EXPECT_EQ(assetUrlFromAssetInfo(parts), "asset:///7bk3/-1/folder/50%25%20off%3F.svg?t=image/svg+xml&s=0&d=a+b");
}

TEST(AssetUrl, ParsesTheTable) {
  // The rows fix the lenient side of the parser: a missing type falls back to
  // application/octet-stream, a missing name becomes empty, unknown keys and the fragment are
  // ignored, and a repeated key takes its last value, so t=first followed by t=second gives
  // second. A signed size is accepted, even -4.
  const struct {
    const char* text;
    AssetInfo expected;
  } cases[] = {
      {"asset:///abc/0/a%20b.pdf?t=application/pdf&s=5&d=xyz", {"abc", 0, 5, "application/pdf", "xyz", "a b.pdf"}},
      {"asset:///abc/1/folder/file.pdf?t=x&s=1&d=y", {"abc", 1, 1, "x", "y", "folder/file.pdf"}},
      {"asset:///abc/1/50%25.pdf?t=x&s=1&d=y", {"abc", 1, 1, "x", "y", "50%.pdf"}},
      {"asset:///abc/3?t=x&s=1&d=y", {"abc", 3, 1, "x", "y", ""}},
      {"asset:///abc/3/n?s=1&d=y", {"abc", 3, 1, "application/octet-stream", "y", "n"}},
      {"asset:///abc/3/n?t=first&s=1&t=second&d=y", {"abc", 3, 1, "second", "y", "n"}},
      {"asset:///abc/3/n?t=x&s=-4&d=y", {"abc", 3, -4, "x", "y", "n"}},
      {"asset:///abc/3/n?t=x&s=+4&d=y&z=ignored", {"abc", 3, 4, "x", "y", "n"}},
      {"asset:///abc/3/n?t=x&s=1&d=", {"abc", 3, 1, "x", "", "n"}},
      {"asset:///abc/3/n?t=image/svg+xml&s=1&d=y", {"abc", 3, 1, "image/svg+xml", "y", "n"}},
      {"asset:///abc/3/n?t=a%26b&s=1&d=y", {"abc", 3, 1, "a&b", "y", "n"}},
      {"asset:////p/q/abc/1/n?t=a&s=1&d=y", {"abc", 1, 1, "a", "y", "n"}},
      {"asset:///abc/1/n?t=a&s=1&d=y#fragment", {"abc", 1, 1, "a", "y", "n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(assetInfoFromAssetUrl(QString::fromUtf8(c.text)), c.expected);
  }
}

TEST(AssetUrl, RoundTripsThroughItsParts) {
  // These texts already have the builder's key order and escaping; other accepted spellings, such
  // as s=+4, would not come back unchanged.
  for (const char* text : {"asset:///abc/0/a%20b.pdf?t=application/pdf&s=5&d=xyz",
                           "asset:///abc/7/folder/file.pdf?t=image/svg+xml&s=12&d=47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU",
                           "asset:///abc/7/50%25.pdf?t=a&s=1&d="}) {
    SCOPED_TRACE(text);
    const std::optional<AssetInfo> info = assetInfoFromAssetUrl(QString::fromUtf8(text));
    ASSERT_TRUE(info);
    EXPECT_EQ(assetUrlFromAssetInfo(*info), text);
  }
}

TEST(AssetUrl, RejectsWithTheReasonLogged) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"file:///a/b/c", "Expected protocol 'asset', found 'file'"},
      {"/abc/1/n?t=a&s=1&d=y", "Expected protocol 'asset', found ''"},
      {"ASSET:///abc/1/n?t=a&s=1&d=y", "Expected protocol 'asset', found 'ASSET'"},
      {"asset:///abc?t=a&s=1&d=y", "only 1 parts found"},
      {"asset:", "only 0 parts found"},
      {"asset://abc/0/x?t=a&s=1&d=y", "index is missing or wrong type"},
      {"asset:///abc/1x/n?t=a&s=1&d=y", "index is missing or wrong type"},
      {"asset:///abc/99999999999999999999/n?t=a&s=1&d=y", "index is missing or wrong type"},
      {"asset:///abc/1/n?t=a&s=12a&d=y", "Size is missing!"},
      {"asset:///abc/1/n?t=a&s=&d=y", "Size is missing!"},
      {"asset:///abc/1/n?t=a&d=y", "Size is missing!"},
      {"asset:///abc/1/n", "Size is missing!"},
      {"asset:///abc/1/n?t=a&s=1&s&d=y", "Size is missing!"},
      {"asset:///abc/1/n?t=a&s=1&d", "Checksum is missing!"},
      {"asset:///abc/1/n?t=a&s=1", "Checksum is missing!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each row keeps the warnings of earlier rows out of the count.
    const testing::LogCapture log;
    EXPECT_FALSE(assetInfoFromAssetUrl(QString::fromUtf8(c.text)));
    const std::vector<testing::CapturedLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, kLogWarning);
    EXPECT_EQ(lines[0].message, c.message);
    EXPECT_TRUE(lines[0].function.contains("assetInfoFromAssetUrl")) << lines[0].function.toStdString();
  }
}

TEST(AssetUrl, NoUrlAtAllIsRejectedSilently) {
  // Apart from the absent and the empty text, these break URL syntax itself: a raw space, a bad
  // percent escape, a second #, a scheme starting with a digit, an unescaped non-ASCII letter.
  for (const std::optional<QString>& text :
       std::initializer_list<std::optional<QString>>{std::nullopt, QString(), "asset:///a b/1/n?t=a&s=1&d=y",
                                                    "asset:///abc/1/%zz?t=a&s=1&d=y", "asset:///a/1/n#x#y",
                                                    "1asset:///abc/1/n", "asset:///abc/1/\u00e9?t=a&s=1&d=y"}) {
    SCOPED_TRACE(text.value_or("(absent)").toStdString());
    const testing::LogCapture log;
    EXPECT_FALSE(assetInfoFromAssetUrl(text));
    EXPECT_TRUE(log.lines().empty());
  }
}

class AssetChecksumTest : public ::testing::Test {
 protected:
  QUrl file(const QString& name) const { return QUrl::fromLocalFile(dir_.filePath(name)); }

  QTemporaryDir dir_;
};

TEST_F(AssetChecksumTest, DataInfoHasItsDefaults) {
  const AssetFileInfo info = assetFileInfo(QByteArray("abc"));
  EXPECT_EQ(info, (AssetFileInfo{3, "application/octet-stream", "", "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0"}));
  EXPECT_EQ(assetFileInfo(QByteArray("abc"), QString("text/plain"), QString("a.txt")).name, "a.txt");
}

TEST_F(AssetChecksumTest, StreamedChecksumEqualsTheInMemoryOne) {
  // 2.5 MiB: two full 1 MiB reads and a half one.
  QByteArray bytes(5 * 512 * 1024, '\0');
  // i * 31 alone would repeat every 256 bytes; the shifted term changes every 2048 bytes and
  // stretches the period to 512 KiB.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 11));
  writeBytes(dir_.filePath("scan.pdf"), bytes);
  EXPECT_EQ(assetChecksum(file("scan.pdf")), checksumText(bytes));
  EXPECT_EQ(assetChecksum(file("scan.pdf")), assetFileInfo(bytes).checksum);
}

TEST_F(AssetChecksumTest, FileInfoReadsTypeNameSizeAndChecksum) {
  writeBytes(dir_.filePath("Invoice 12.pdf"), "%PDF-1.4\n%%EOF\n");
  const AssetFileInfo info = assetFileInfo(file("Invoice 12.pdf"));
  // The size is 15: eight characters, a line feed, five characters and another line feed.
  EXPECT_EQ(info, (AssetFileInfo{15, "application/pdf", "Invoice 12.pdf", checksumText("%PDF-1.4\n%%EOF\n")}));
}

// An empty file still has a checksum, that of zero bytes, whereas a file that cannot be read gives
// an empty text. Size 0 alone therefore does not tell the two apart.
TEST_F(AssetChecksumTest, EmptyAndUnreadableFiles) {
  writeBytes(dir_.filePath("empty"), {});
  EXPECT_EQ(assetChecksum(file("empty")), "47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU");
  EXPECT_EQ(assetFileInfo(file("empty")).size, 0);
  const AssetFileInfo missing = assetFileInfo(file("missing.bin"));
  EXPECT_EQ(missing.checksum, "");
  EXPECT_EQ(missing.size, 0);
  EXPECT_EQ(missing.type, "application/octet-stream");
  // A folder exists but has no bytes to read, so it gives the same empty text as a missing file.
  EXPECT_EQ(assetChecksum(QUrl::fromLocalFile(dir_.path())), "");
}

}  // namespace
}  // namespace qd
