/*
 * Runs the PDF pages program as a separate process and checks its exit code, its printed lines and
 * the files it writes. Each test makes its input PDFs in a temporary folder, passes their paths on
 * the command line, then reads the results back with Qt, with `SmartPDFDocument` or with
 * pdftotext. The folder object has to stay alive until the last check, because its destructor
 * deletes the files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "pdf/smart_pdf_document.h"
#include "test_files.h"
#include "test_pdfs.h"

namespace qd {
namespace {

struct ToolRun {
  int exitCode = -1;
  QString out;
};

ToolRun runTool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(PDF_PAGES_PROGRAM), arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

QString written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
  QFile file(folder.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The bytes may still be buffered here; `file` is closed on return, so the started program finds
  // them complete.
  file.write(bytes);
  return file.fileName();
}

int pageCount(const QString& path) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromFile(path);
  // -1 matches no real count, so a file that does not open fails the comparison instead of
  // crashing the test.
  return document ? document->pageCount() : -1;
}

TEST(PdfPagesTool, ListsAndWritesTheImagesOfAPage) {
  QTemporaryDir folder;
  // Six bytes are 3 × 2 pixels of one 8-bit gray sample each, and the same six must follow the PGM
  // header below.
  QByteArray gray(6, '\x40');
  QString pdf = written(folder, "images.pdf",
                        test::imagesPdf({test::streamObject("/Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8 "
                                                            "/ColorSpace /DeviceGray /Filter /FlateDecode",
                                                            test::flate(gray)),
                                         test::streamObject("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                                            "/ColorSpace /CS1",
                                                            "x")}));
  ToolRun run = runTool({"images", pdf, "--page", "1", "--out", folder.filePath("out")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "Im0 4 raw 3 2\nerror Im1 unkownColorSpace(\"CS1\")\n");
  QFile image(folder.filePath("out/Im0.pgm"));
  ASSERT_TRUE(image.open(QIODevice::ReadOnly));
  EXPECT_EQ(image.readAll(), QByteArray("P5\n3 2\n255\n") + gray);
  EXPECT_NE(runTool({"images", pdf, "--page", "2"}).exitCode, 0);
}

TEST(PdfPagesTool, JoinsAndMovesWithTheManagersPositions) {
  QTemporaryDir folder;
  QString base = written(folder, "base.pdf", test::textPdf({{"one"}, {"two"}, {"three"}}));
  QString other = written(folder, "other.pdf", test::textPdf({{"S1"}, {"S2"}}));
  QString out = folder.filePath("out.pdf");
  EXPECT_EQ(runTool({"join", base, other, "--at", "-1", "-o", out}).out, "pages: 5\nchanges: 1\n");
  EXPECT_EQ(pageCount(out), 5);
  EXPECT_EQ(runTool({"join", base, other, "--at", "1", "--undo", "-o", out}).out.section('\n', 0, 0), "pages: 3");
  // Three pages have the insert positions 0 to 3, so 4 is refused and the base document is written
  // unchanged.
  EXPECT_EQ(runTool({"join", base, other, "--at", "4", "-o", out}).out,
            "Tried to insert a page out of index: 4\npages: 3\nchanges: 0\n");
  // The target is a position in the list before the move: taking pages 0 and 1 to 3, behind the
  // last page, gives three, one, two. pdftotext counts from 1, so its page 1 must then be "three".
  EXPECT_EQ(runTool({"move", base, "--pages", "0,1", "--to", "3", "-o", out}).out, "pages: 3\nchanges: 1\n");
  EXPECT_TRUE(test::runOnPdf(testing::readBytes(out), "pdftotext", {"-f", "1", "-l", "1", "{}", "-"}).contains("three"));
}

}  // namespace
}  // namespace qd
