/*
 * Checks the gate that holds incoming files back until they are whole, and two path helpers for
 * watched folders. The gate tests write real files into a temporary folder, offer their paths and
 * then ask for the complete ones, passing in the time of each look so that nothing has to sleep. A
 * path must be offered first, and it comes out only when a later look finds the file unchanged and
 * properly ended. The helper tests work on made-up path strings.
 */
#include "import/sources/complete_file_gate.h"
#include "import/sources/source_folder.h"
#include "text_pdf.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

class CompleteFileGateTest : public ::testing::Test {
 protected:
  // Writing a name again truncates the file, which is how the tests change one. The file closes on
  // return, so the gate finds the bytes on disk.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  // Two looks the settle time apart: what is let through then.
  QStringList settle(CompleteFileGate& gate) {
    const QDateTime start = QDateTime::currentDateTimeUtc();
    gate.takeComplete(start);
    return gate.takeComplete(start.addSecs(3));
  }
  QTemporaryDir dir_;
};

TEST_F(CompleteFileGateTest, LetsThroughOnlyWholeFilesOfTheirFormat) {
  const QByteArray pdf = test::textPdf({QStringLiteral("Invoice")});
  // The explicit length of 12 keeps the leading zero bytes, at which a plain C string would end.
  // Cutting off the same 12 bytes makes cut.png.
  const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(20, 'x') +
                         QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  const struct {
    const char* name;
    QByteArray bytes;
    bool complete;
  } cases[] = {
      {"whole.pdf", pdf, true},
      {"half.pdf", pdf.left(pdf.size() / 2), false},
      {"whole.png", png, true},
      {"cut.png", png.left(png.size() - 12), false},
      {"whole.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(30, 'j') + QByteArray("\xFF\xD9", 2), true},
      {"cut.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(30, 'j'), false},
      {"note.txt", "some text", true},
      {"empty.pdf", QByteArray(), false},
  };
  for (const auto& c : cases) {
    CompleteFileGate gate;
    const QString path = write(QString::fromLatin1(c.name), c.bytes);
    gate.offer({path});
    EXPECT_EQ(settle(gate), c.complete ? QStringList{path} : QStringList{}) << c.name;
    // An empty file is dropped, a cut one is looked at again.
    EXPECT_EQ(gate.isHolding(), !c.complete && !c.bytes.isEmpty()) << c.name;
  }
}

TEST_F(CompleteFileGateTest, HoldsAFileUntilItStandsStill) {
  CompleteFileGate gate;
  const QString path = write(QStringLiteral("a.txt"), "first");
  gate.offer({path});
  const QDateTime start = QDateTime::currentDateTimeUtc();
  EXPECT_TRUE(gate.takeComplete(start).isEmpty());
  EXPECT_TRUE(gate.takeComplete(start.addSecs(1)).isEmpty());
  write(QStringLiteral("a.txt"), "first and more");
  // Three seconds would have been enough for the first text; the rewrite starts the wait afresh,
  // so only the look at six seconds succeeds.
  EXPECT_TRUE(gate.takeComplete(start.addSecs(3)).isEmpty()) << "changed: settles again";
  EXPECT_EQ(gate.takeComplete(start.addSecs(6)), QStringList{path});
}

TEST_F(CompleteFileGateTest, AFileHandedOnIsOfferedAgainOnlyWhenItChanged) {
  CompleteFileGate gate;
  const QString path = write(QStringLiteral("a.txt"), "first");
  gate.offer({path});
  ASSERT_EQ(settle(gate), QStringList{path});
  gate.offer({path});
  EXPECT_FALSE(gate.isHolding());
  // The new text also differs in length, so the change does not hang on the file time alone.
  write(QStringLiteral("a.txt"), "second, longer");
  gate.offer({path});
  EXPECT_EQ(settle(gate), QStringList{path});
}

TEST(SourceFolderTest, HiddenPathsByTheirLastTenComponents) {
  // Counted from the end with the file name as first, .In is the tenth component when eight
  // numbered folders follow it and the eleventh when nine do.
  const struct {
    const char* path;
    bool hidden;
  } cases[] = {
      {"/home/a/In/x.pdf", false},
      {"/home/a/In/.x.pdf", true},
      {"/home/a/In/.cache/x.pdf", true},
      {"/home/a/.In/1/2/3/4/5/6/7/8/x.pdf", true},     // nine levels above the file
      {"/home/a/.In/1/2/3/4/5/6/7/8/9/x.pdf", false},  // ten levels: not examined
      {"/home/a/In/", false},
      {"/.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isHiddenPath(QString::fromLatin1(c.path)), c.hidden) << c.path;
}

TEST(SourceFolderTest, APathBelongsToAFolderOnlyBelowIt) {
  EXPECT_TRUE(pathBelongsToFolder(QStringLiteral("/home/a/In/x.pdf"), QStringLiteral("/home/a/In")));
  EXPECT_TRUE(pathBelongsToFolder(QStringLiteral("/home/a/In/sub/x.pdf"), QStringLiteral("/home/a/In/")));
  EXPECT_TRUE(pathBelongsToFolder(QStringLiteral("/home/a/In"), QStringLiteral("/home/a/In")));
  // Inbox starts with the letters of In, so comparing bare prefixes would wrongly match here.
  EXPECT_FALSE(pathBelongsToFolder(QStringLiteral("/home/a/Inbox/x.pdf"), QStringLiteral("/home/a/In")));
  EXPECT_FALSE(pathBelongsToFolder(QStringLiteral("/home/a/x.pdf"), QString()));
}

}  // namespace
}  // namespace qd
