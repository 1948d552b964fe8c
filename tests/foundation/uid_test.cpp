/*
 * Checks the text form of identifiers, the spreading of numbered files over folders, and the
 * reading of file references out of loosely typed values. Identifiers are matched against the
 * shape that base32 gives to 16 bytes. The folder test builds on the same number splitting as the
 * path test and writes only below a temporary directory.
 */
#include "foundation/uid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(Base32, EncodesTheReferenceTable) {
  struct Case {
    QByteArray input;
    const char* expected;
  };
  // Bits are taken five at a time from the top, and the last group is filled up with zeros: 0xFF
  // gives 11111 and 11100, or 31 and 28, written z and w. The explicit lengths keep zero bytes, at
  // which a plain C string would end.
  const Case cases[] = {
      {QByteArray(), ""},
      {QByteArray("\xFF", 1), "zw"},
      {QByteArray("\x00\x01", 2), "000g"},
      {QByteArray("abc"), "c5h66"},
      {QByteArray(16, '\0'), "00000000000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(base32Encode(c.input), QLatin1String(c.expected)) << c.input.toHex().constData();
}

TEST(Uid, IsTwentySixCharactersOfTheAlphabetEndingInThreeDataBits) {
  // 16 bytes are 128 bits: 25 characters carry 125 of them, and the last carries 3 bits and two
  // zeros. Its value is thus a multiple of 4 from 0 to 28, written 0, 4, 8, c, g, m, r or w. The
  // alphabet has no i, l, o or s.
  static const QRegularExpression kUid(QStringLiteral("^[0-9a-hjkmnp-rt-z]{25}[048cgmrw]$"));
  QSet<QString> seen;
  for (int i = 0; i < 1000; ++i) {
    const QString uid = qyUUID();
    EXPECT_TRUE(kUid.match(uid).hasMatch()) << uid.toStdString();
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 1000);
}

TEST(Uid, EncodesTheUuidBytesInStorageOrder) {
  const QUuid uuid(QStringLiteral("{00000000-0000-4000-8000-0000000000ff}"));
  // The bytes follow the order of the text form. Swapping them within a field, as a little-endian
  // layout does, would turn 4000 into 0040.
  EXPECT_EQ(uuidBytes(uuid).toHex(), QByteArray("000000000000400080000000000000ff"));
  EXPECT_EQ(base32Encode(uuidBytes(uuid)).size(), 26);
}

TEST(NumberedPaths, SpreadIndexesOverFoldersOfAtMostAThousand) {
  struct Case {
    int64_t n;
    const char* path;
  };
  // The first part is the number of three-digit groups, which keeps paths of different depth
  // apart: 1234567 splits into 1, 234 and 567 and becomes 3/1/234/567. Groups are not padded, so
  // 1000000 ends in 0/0.
  const Case cases[] = {{0, "1/0"}, {5, "1/5"}, {999, "1/999"}, {1000, "2/1/0"}, {1234567, "3/1/234/567"},
                        {1000000, "3/1/0/0"}};
  for (const Case& c : cases) EXPECT_EQ(numberedPathComponents(c.n).join('/'), QLatin1String(c.path)) << c.n;
}

TEST(NumberedPaths, FolderUrlCreatesFoldersUnlessTold) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QUrl folder = QUrl::fromLocalFile(root.path());
  const QUrl untouched = numberedFolderURL(folder, 1234567, /*doNotCreate=*/true, QStringLiteral(".dat"));
  // "3" is the topmost folder of this path, so its absence shows that nothing below it was made
  // either.
  EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/3")));
  const QUrl created = numberedFolderURL(folder, 1234567, false, QStringLiteral(".dat"));
  EXPECT_EQ(created, untouched);
  EXPECT_EQ(created.toLocalFile(), root.path() + QStringLiteral("/3/1/234/567.dat"));
  // Every part but the last becomes a folder; the last one, with the suffix, is the file name.
  EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/3/1/234")).isDir());
  EXPECT_EQ(numberedFolderURL(folder, 0, false, QStringLiteral(".dat")).toLocalFile(), root.path() + QStringLiteral("/1/0.dat"));
}

TEST(NumberedPathsDeathTest, NegativeNumbersStopTheProgram) {
  // The call ends the process, so EXPECT_DEATH runs it in a child process and looks for the
  // message in its error output.
  EXPECT_DEATH(numberedPathComponents(-1), "Only numbers >= 0 supported");
}

TEST(FileReferences, CoerceUrlsPathsAndNothingElse) {
  EXPECT_FALSE(qyFileURL(Value(QUrl(QStringLiteral("https://example.com/x")))));
  EXPECT_EQ(qyFileURL(Value(QStringLiteral("/tmp/x"))), QUrl::fromLocalFile(QStringLiteral("/tmp/x")));
  const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/y"));
  EXPECT_EQ(qyFileURL(Value(file)), file);
  EXPECT_FALSE(qyFileURL(Value(QByteArray("bookmark"))));
  EXPECT_FALSE(qyFileURL(Value(int64_t(3))));
  EXPECT_EQ(qyFilePath(Value(file)), QStringLiteral("/tmp/y"));
  // Text is passed through as it stands; a relative path is not made absolute.
  EXPECT_EQ(qyFilePath(Value(QStringLiteral("rel/path"))), QStringLiteral("rel/path"));
  EXPECT_FALSE(qyFilePath(Value(int64_t(3))));
}

TEST(TextBinding, OrEmptyReadsNoneAsEmptyAndWritesEmptyAsEmpty) {
  std::optional<QString> stored;
  TextBinding text = orEmpty({[&] { return stored; }, [&](const std::optional<QString>& v) { stored = v; }});
  EXPECT_EQ(text.get(), QString());
  text.set(QString(""));
  // Guards the dereference below. Reading turns none into empty text, but writing empty text does
  // not turn it back into none.
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->isEmpty());
  text.set(QStringLiteral("x"));
  EXPECT_EQ(stored, QStringLiteral("x"));
}

}  // namespace
}  // namespace qd
