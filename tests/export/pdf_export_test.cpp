/*
 * Checks the geometry and content of the PDFs the export writes, both plainly joined and stamped
 * onto A4 pages with corner texts. A test makes small source PDFs whose words name their document
 * and page, has them joined or stamped, and reads the result back with poppler to see which word
 * landed where. Positions are compared in points. Word boxes count from the top left, while the
 * stamp frame counts from the bottom left, so some checks flip the y axis first.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <poppler-document.h>
#include <poppler-font.h>

#include "export/document_pdfs.h"
#include "export/pdf_export.h"
#include "export_test_support.h"

namespace qd::testing {
namespace {

// In points, for sizes that can be computed exactly. Word positions get wider limits below because
// they also depend on font metrics.
constexpr double kTolerance = 0.01;

class PdfExport : public ExportLibraryTest {
 protected:
  // Writes a PDF whose pages carry the name and a number from 1: source("a", 3) gives a.pdf with
  // the words a1, a2 and a3.
  QString source(const QString& name, int pages, const QSizeF& size = QSizeF(595, 842)) {
    QStringList texts;
    for (int i = 1; i <= pages; ++i) texts << QStringLiteral("%1%2").arg(name).arg(i);
    return writeFile(outPath(name + ".pdf"), makePdf(texts, size));
  }
  StampOptions a4(bool duplex = false) { return stampOptions(a4PaperSize(), duplex, true); }
};

TEST(PdfExportGeometry, A4HasExactSizeAndItsFrame) {
  const QSizeF a4 = a4PaperSize();
  EXPECT_NEAR(a4.width(), 595.28, kTolerance);
  EXPECT_NEAR(a4.height(), 841.89, kTolerance);
  // The left margin is twice the right one: 595.28 - 56.7 - 510.23 leaves 28.35. Top and bottom
  // are equal, as 841.89 - 42.525 - 756.84 is again 42.525.
  const QRectF frame = stampContentFrame(a4, true);
  EXPECT_NEAR(frame.x(), 56.7, kTolerance);
  EXPECT_NEAR(frame.y(), 42.525, kTolerance);
  EXPECT_NEAR(frame.width(), 510.23, kTolerance);
  EXPECT_NEAR(frame.height(), 756.84, kTolerance);
  // Without the margins the frame is the whole sheet.
  EXPECT_EQ(stampContentFrame(a4, false), QRectF(QPointF(), a4));
  // Letter is 8.5 inches wide, and 8.5 * 72 = 612 points.
  EXPECT_NEAR(paperSizeNamed("letter")->width(), 612, kTolerance);
  EXPECT_FALSE(paperSizeNamed("Napkin"));
  EXPECT_EQ(pdfFontFamily("Helvetica Neue"), "Liberation Sans");
}

TEST_F(PdfExport, JoiningAddsBlankPagesForDuplexAfterOddDocuments) {
  const QStringList sources{source("a", 3), source("b", 2, QSizeF(842, 595)), source("c", 1)};
  struct Case {
    bool duplex;
    int pages;
  };
  for (const Case& c : {Case{false, 6}, Case{true, 8}}) {
    // The flag prints as 0 or 1, so the duplex file is joined-1.pdf, which is read again after the
    // loop.
    const QString path = outPath(QStringLiteral("joined-%1.pdf").arg(c.duplex));
    const PdfExportResult result = writeJoinedPDF(path, sources, c.duplex);
    ASSERT_FALSE(result.error) << result.error->toStdString();
    EXPECT_EQ(result.pages, c.pages);
    const std::vector<PdfPageFacts> pages = readPdf(path);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
    EXPECT_TRUE(findWord(pages[0], "a1"));
  }
  // With duplex, a takes pages 0 to 2 and a blank 3, b takes 4 and 5 with no blank because 2 is
  // even, c takes 6 and a blank 7. That is 3 + 1 + 2 + 1 + 1 = 8.
  const std::vector<PdfPageFacts> duplex = readPdf(outPath("joined-1.pdf"));
  EXPECT_TRUE(duplex[3].words.empty());  // after a3
  EXPECT_TRUE(findWord(duplex[4], "b1"));
  EXPECT_TRUE(duplex[7].words.empty());
  // The blank takes the size of the page before it.
  EXPECT_EQ(duplex[7].size, duplex[6].size);
}

TEST_F(PdfExport, JoiningSkipsUnreadableSourcesAndWritesNothingWithoutOne) {
  const QString broken = writeFile(outPath("broken.pdf"), "%PDF-1.4 this is no PDF");
  const QString path = outPath("joined.pdf");
  // The sources that cannot be read stand before and after the good one, so the run has to carry
  // on past a failure. The skipped list keeps the order of the sources.
  const PdfExportResult result = writeJoinedPDF(path, {broken, source("a", 2), outPath("nowhere.pdf")}, false);
  EXPECT_EQ(result.pages, 2);
  ASSERT_EQ(result.skipped.size(), 2) << "each named, with why";
  EXPECT_TRUE(result.skipped[0].startsWith(broken + ": ")) << result.skipped[0].toStdString();
  EXPECT_TRUE(result.skipped[1].startsWith(outPath("nowhere.pdf") + ": ")) << result.skipped[1].toStdString();
  const QString none = outPath("none.pdf");
  // With nothing readable the result is an error, not an empty PDF, and duplex does not add a page
  // on its own.
  const PdfExportResult nothing = writeJoinedPDF(none, {broken}, true);
  EXPECT_TRUE(nothing.error);
  EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(PdfExport, StampedDuplexDocumentEndsWithAnEmptyPageWithoutFrame) {
  const QString path = outPath("stamped.pdf");
  // The corner texts are given in the order top left, top right, bottom left, bottom right.
  const PdfExportResult result =
      writeStampedPdf(path, {StampSource{source("a", 3), {"TL", "TR", "BL", "BR"}}}, a4(true));
  ASSERT_FALSE(result.error);
  const std::vector<PdfPageFacts> pages = readPdf(path);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(findWord(pages[2], "a3"));
  EXPECT_TRUE(findWord(pages[2], "BR"));
  // The page added for duplex carries no corner texts either, though it keeps the paper's size.
  EXPECT_TRUE(pages[3].words.empty());
  EXPECT_NEAR(pages[3].size.width(), 595.28, kTolerance);
  const ToolRun check = runTool("qpdf", {"--check", path});
  EXPECT_EQ(check.status, 0) << check.out.toStdString();
}

TEST_F(PdfExport, CornerTextsSitAroundTheFrameInAnEmbeddedUnicodeFont) {
  const QString path = outPath("corners.pdf");
  ASSERT_FALSE(writeStampedPdf(path, {StampSource{source("a", 1), {"Łódź", "Right", "", "Bottom"}}}, a4()).error);
  keepArtifact(path);
  const std::vector<PdfPageFacts> pages = readPdf(path);
  ASSERT_EQ(pages.size(), 1u);
  const double height = a4PaperSize().height();
  const std::optional<PdfWordBox> topLeft = findWord(pages[0], "Łódź");
  ASSERT_TRUE(topLeft);
  EXPECT_NEAR(topLeft->box.left(), 56.7, 1.0);
  EXPECT_LE(topLeft->box.bottom(), 42.525 + 0.5);   // above the frame's top edge
  // The top texts have a band of 20 points above the frame, so here between 22.525 and 42.525 from
  // the page's top.
  EXPECT_GE(topLeft->box.top(), 42.525 - 20 - 0.5);  // inside the 20-point band
  const std::optional<PdfWordBox> topRight = findWord(pages[0], "Right");
  ASSERT_TRUE(topRight);
  EXPECT_NEAR(topRight->box.right(), 56.7 + 510.23, 1.0);
  const std::optional<PdfWordBox> bottomRight = findWord(pages[0], "Bottom");
  ASSERT_TRUE(bottomRight);
  // The frame ends at 841.89 - 42.525 = 799.365. The bottom texts start 4 points below it and have
  // 20 points of room, so they lie between 803.365 and 823.365.
  EXPECT_GE(bottomRight->box.top(), height - 42.525 + 4 - 0.5);
  EXPECT_LE(bottomRight->box.bottom(), height - 42.525 + 24 + 0.5);
  // The empty bottom-left corner prints nothing: every word is accounted for.
  EXPECT_EQ(pages[0].words.size(), 4u);

  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.toStdString()));
  bool liberationEmbedded = false;
  // The name is searched for a part because an embedded subset font carries a prefix before its
  // real name.
  for (const poppler::font_info& font : document->fonts())
    if (QString::fromStdString(font.name()).contains("LiberationSans")) liberationEmbedded = font.is_embedded();
  EXPECT_TRUE(liberationEmbedded);
  // pdfimages prints two heading lines, so two lines mean that the pages hold no image and their
  // text was not turned into pixels.
  const ToolRun images = runTool("pdfimages", {"-list", path});
  EXPECT_EQ(images.out.trimmed().split('\n').size(), 2) << images.out.toStdString();  // the header only
}

TEST_F(PdfExport, TheSourcePageFillsTheA4FrameSeenFromItsWordBoxes) {
  // A source page of the frame's own size fills the frame exactly: its corner words mark it.
  const QString sourcePath = writeFile(outPath("frame-source.pdf"), makePdf({"middle"}, QSizeF(510.23, 756.84), true));
  // The source's own word boxes are the reference, since glyphs do not touch the page edge exactly
  // and their distance from it comes from the font.
  const std::vector<PdfPageFacts> source = readPdf(sourcePath);
  ASSERT_EQ(source.size(), 1u);
  const QString path = outPath("frame.pdf");
  ASSERT_FALSE(writeStampedPdf(path, {StampSource{sourcePath, {}}}, a4()).error);
  const std::vector<PdfPageFacts> pages = readPdf(path);
  ASSERT_EQ(pages.size(), 1u);
  const double height = a4PaperSize().height();
  const std::optional<PdfWordBox> topLeft = findWord(pages[0], "TL");
  const std::optional<PdfWordBox> bottomRight = findWord(pages[0], "BR");
  ASSERT_TRUE(topLeft && bottomRight);
  // Where the words sit on their own page, shifted by the frame's origin (top-left origin).
  const QPointF origin(56.7, height - 42.525 - 756.84);
  // The origin works out as (56.7, 42.525). The source has the frame's size, so the scale is 1 and
  // a word moves by just this offset.
  EXPECT_NEAR(topLeft->box.left(), origin.x() + findWord(source[0], "TL")->box.left(), 1.0);
  EXPECT_NEAR(topLeft->box.top(), origin.y() + findWord(source[0], "TL")->box.top(), 1.0);
  // Seen from the far edge: the gap between BR and the right edge of its source page has to return
  // as the gap to the frame's right edge at 566.93.
  EXPECT_NEAR(bottomRight->box.right(), 56.7 + 510.23 - (source[0].size.width() - findWord(source[0], "BR")->box.right()), 1.0);
  EXPECT_NEAR(bottomRight->box.bottom(), height - 42.525 - (source[0].size.height() - findWord(source[0], "BR")->box.bottom()), 1.0);
}

TEST_F(PdfExport, SourcePagesAreFittedUprightWithTheirTextKept) {
  const QRectF frame = stampContentFrame(a4PaperSize(), true);
  const double height = a4PaperSize().height();
  // Flips the frame into the top-left coordinates of the word boxes: its upper edge lies at the
  // page height minus frame.bottom().
  const QRectF frameTopDown(frame.x(), height - frame.bottom(), frame.width(), frame.height());
  struct Case {
    const char* name;
    QByteArray pdf;
    bool tallText;  // a turned page shows its text running upward
  };
  const Case cases[] = {
      {"portrait", makePdf({"portrait"}), false},
      {"landscape", makePdf({"landscape"}, QSizeF(842, 595)), false},
      {"rotated", rotatedPdf(makePdf({"rotated"}), 90), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString sourcePath = writeFile(outPath(QString::fromLatin1(c.name) + "-source.pdf"), c.pdf);
    const QString path = outPath(QString::fromLatin1(c.name) + "-stamped.pdf");
    ASSERT_FALSE(writeStampedPdf(path, {StampSource{sourcePath, {}}}, a4()).error);
    keepArtifact(path);
    const std::vector<PdfPageFacts> pages = readPdf(path);
    ASSERT_EQ(pages.size(), 1u);
    const std::optional<PdfWordBox> word = findWord(pages[0], QString::fromLatin1(c.name));
    ASSERT_TRUE(word);
    // Half a point of slack on each side allows for rounding and font metrics.
    EXPECT_TRUE(frameTopDown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word->box));
    EXPECT_EQ(word->box.height() > word->box.width(), c.tallText);
  }
  // Only the crop box is shown: the top half of a portrait page is placed as a landscape page.
  const QString cropped = writeFile(outPath("cropped-source.pdf"),
                                    croppedPdf(makePdf({"cropped"}, QSizeF(595, 842), true), QRectF(0, 421, 595, 421)));
  ASSERT_FALSE(writeStampedPdf(outPath("cropped.pdf"), {StampSource{cropped, {}}}, a4()).error);
  const std::vector<PdfPageFacts> croppedPages = readPdf(outPath("cropped.pdf"));
  ASSERT_EQ(croppedPages.size(), 1u);
  const std::optional<PdfWordBox> croppedTop = findWord(croppedPages[0], "TL");
  ASSERT_TRUE(croppedTop);
  // The visible half is 595 by 421 and is scaled to the frame's width: 421 * 510.23 / 595 is about
  // 361. Centred on 420.9 it starts near 240.4, where TL, the topmost word, is expected.
  const double placedHeight = 421 * frame.width() / 595;
  EXPECT_NEAR(croppedTop->box.top(), frameTopDown.center().y() - placedHeight / 2, 2.0);
  // The landscape page is scaled to the frame's width: its 24-point text shrinks by that factor.
  const std::optional<PdfWordBox> landscape = findWord(readPdf(outPath("landscape-stamped.pdf"))[0], "landscape");
  const std::optional<PdfWordBox> portrait = findWord(readPdf(outPath("portrait-stamped.pdf"))[0], "portrait");
  ASSERT_TRUE(landscape && portrait);
  // Both pages are limited by the frame's width, with scales of 510.23 / 842 and 510.23 / 595. The
  // frame's width cancels out, which leaves 595 / 842, about 0.707.
  EXPECT_NEAR(landscape->box.height() / portrait->box.height(), 595.0 / 842, 0.02);
}

TEST_F(PdfExport, StampedSkipsUnreadableDocumentsAndShowsABlankForMissingFiles) {
  const QString broken = writeFile(outPath("broken.pdf"), "not a pdf");
  const QString path = outPath("mixed.pdf");
  // Two different cases: a file that cannot be opened drops its document together with its corner
  // texts, while a document without a file still gets a page with its texts.
  const PdfExportResult result = writeStampedPdf(
      path, {StampSource{broken, {"X", "", "", ""}}, StampSource{std::nullopt, {"Blank", "", "", ""}}}, a4(true));
  ASSERT_FALSE(result.error);
  ASSERT_EQ(result.skipped.size(), 1);
  EXPECT_TRUE(result.skipped[0].startsWith(broken + ": ")) << result.skipped[0].toStdString();
  const std::vector<PdfPageFacts> pages = readPdf(path);
  ASSERT_EQ(pages.size(), 2u);  // the blank stand-in and its duplex page
  EXPECT_TRUE(findWord(pages[0], "Blank"));
  EXPECT_FALSE(findWord(pages[0], "X"));
  const QString none = outPath("none.pdf");
  EXPECT_TRUE(writeStampedPdf(none, {StampSource{broken, {}}}, a4()).error);
  EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(PdfExport, DocumentsGiveTheirStoredFilesAndCornerTexts) {
  std::shared_ptr<DocumentSchema> stored = addDocument({.title = "Stored", .date = "2024-05-01", .gross = "1.00",
                                                        .pdf = makePdf({"one", "two"})});
  std::shared_ptr<DocumentSchema> bare = addDocument({.title = "Bare", .date = "2024-05-02", .gross = "2.00"});
  // Joining needs files, so the document without one is left out here, while stampSources keeps an
  // entry for it with no path.
  EXPECT_EQ(storedPdfPaths({stored, bare}).size(), 1);
  const std::vector<StampSource> sources = stampSources({stored, bare}, library_->settingsSynced().get());
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_TRUE(sources[0].pdfPath);
  EXPECT_FALSE(sources[1].pdfPath);
  const QString path = outPath("documents.pdf");
  ASSERT_FALSE(writeStampedPdf(path, sources, a4()).error);
  const std::vector<PdfPageFacts> pages = readPdf(path);
  // Two stored pages and one blank for the bare document make three, so the second stored page is
  // at index 1.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(findWord(pages[1], "two"));
}

}  // namespace
}  // namespace qd::testing
