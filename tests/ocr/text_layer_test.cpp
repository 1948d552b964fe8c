// The invisible text layer as independent readers see it: pdftotext extracts the words with
// their own characters at their boxes, poppler renders the page as if there were no layer.

#include "pdf/smart_pdf_document.h"
#include "pdf/smart_pdf_page.h"
#include "platform/kit/user_defaults.h"
#include "test_pdfs.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

using test::BboxWord;

// A page of the media box with a grey band over it, so that rendering compares something.
QByteArray bandedPdf(double width, double height, int rotate = 0) {
  // PDF counts from the bottom left: on a page of 400 × 300 the band is 360 wide and lies 20 to 80
  // points above the lower edge, which is 220 to 280 from the top. The width has to exceed 40 for
  // a band to remain.
  QByteArray content = "0.5 g 20 20 " + QByteArray::number(width - 40) + " 60 re f";
  // The references count on the order of this list: catalog 1, page tree 2, page 3, content 4. An
  // object put in between would shift the numbers after it.
  return test::rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + ' ' +
                           QByteArray::number(height) + "] /Rotate " + QByteArray::number(rotate) +
                           " /Contents 4 0 R /Resources << >> >>",
                       "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                           "\nendstream"});
}

// Position and size are in the units of the found page, with y running down from the top edge.
SmartFoundItem word(const QString& text, double x, double y, double w, double h) {
  return SmartFoundItem::make(text, SmartFoundBox{x, y, w, h});
}

// The size is the space the boxes are measured in and need not be that of the PDF page;
// FoundPageIsScaledToThePage passes a different one.
SmartFoundPage foundPage(QSizeF size, std::vector<SmartFoundItem> items) {
  SmartFoundPage page;
  page.size = SmartFoundSize::fromSize(size);
  page.items = std::move(items);
  return page;
}

// The PDF written with the found page as the layer of its only page.
QByteArray withLayer(const QByteArray& pdf, const SmartFoundPage& found, int textRotation = 0) {
  // Goes through the whole path of a saved document: parse, attach the found page, write again. A
  // document that can't be written comes back as empty bytes, so the tests fail at their own
  // checks.
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  EXPECT_TRUE(document);
  document->page(0)->setFoundPage(found);
  document->page(0)->setTextRotation(textRotation);
  return document->dataRepresentation().value_or(QByteArray());
}

// The first page, in pixels. The bytes have to parse as a PDF, because the result is used without
// a check.
QImage rendered(const QByteArray& pdf, int width, int height) {
  return SmartPDFDocument::fromData(pdf)->page(0)->pdfPage().render(width, height);
}

// No pages at all gives an empty list, so callers can check the number of words without first
// asking for a page.
std::vector<BboxWord> wordsOfPage(const QByteArray& pdf) {
  std::vector<std::vector<BboxWord>> pages = test::pdftotextWords(pdf);
  return pages.empty() ? std::vector<BboxWord>{} : pages[0];
}

// Compares the four edges instead of position and size, so the tolerance bounds the error at the
// right and bottom too, where an offset and a wrong width would add up.
void expectNear(const QRectF& actual, const QRectF& expected, double tolerance, const QString& what) {
  EXPECT_NEAR(actual.left(), expected.left(), tolerance) << what.toStdString();
  EXPECT_NEAR(actual.top(), expected.top(), tolerance) << what.toStdString();
  EXPECT_NEAR(actual.right(), expected.right(), tolerance) << what.toStdString();
  EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance) << what.toStdString();
}

// The items stand in reading order, line by line and left to right, because the words are compared
// with them by index. The euro sign starts 4 points after "12,50" ends (50 + 50 = 100, then 104)
// and still has to come out as a word of its own.
TEST(TextLayer, ReadersExtractEveryScriptAtItsBox) {
  const std::vector<SmartFoundItem> items{
      word(QStringLiteral("Müller"), 50, 100, 90, 14),     word(QStringLiteral("Straße"), 150, 100, 80, 14),
      word(QStringLiteral("12,50"), 50, 130, 50, 12),      word(QStringLiteral("€"), 104, 130, 10, 12),
      word(QStringLiteral("Привет"), 50, 160, 70, 12),     word(QStringLiteral("東京都"), 130, 160, 45, 15),
      word(QStringLiteral("Ελληνικά"), 50, 190, 100, 12),  word(QStringLiteral("שלום"), 160, 190, 40, 12),
  };
  QByteArray pdf = withLayer(bandedPdf(400, 300), foundPage({400, 300}, items));
  std::vector<BboxWord> words = wordsOfPage(pdf);
  ASSERT_EQ(words.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // Right-to-left words come out in their logical order as well.
    EXPECT_EQ(words[i].text, *items[i].text);
    expectNear(words[i].box, *items[i].box->rect(), 0.5, *items[i].text);
  }
  // The dash sends the extracted text to standard output. This checks the running text: the two
  // words must be joined by a space, which the separate boxes above can't show.
  QByteArray text = test::runOnPdf(pdf, QStringLiteral("pdftotext"), {"{}", "-"});
  EXPECT_TRUE(QString::fromUtf8(text).contains(QStringLiteral("Müller Straße"))) << text.toStdString();
}

// The first word covers nearly the whole page, the grey band included, so a layer that painted
// anything would change pixels. The images are compared exactly, at two pixels per point.
TEST(TextLayer, PageRendersAsWithoutTheLayer) {
  QByteArray plain = bandedPdf(400, 300);
  QByteArray layered = withLayer(plain, foundPage({400, 300}, {word("Sichtbar", 10, 10, 380, 280),
                                                               word("nichts", 20, 20, 100, 40)}));
  // Equal bytes would mean that the comparison below sets a file against itself.
  ASSERT_NE(plain, layered);
  QImage expected = rendered(plain, 800, 600);
  // Two null images compare equal, so a renderer that fails on both files would otherwise pass.
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(rendered(layered, 800, 600), expected);
}

TEST(TextLayer, WrittenFileIsSoundAndEmbedsItsFont) {
  QByteArray pdf = withLayer(bandedPdf(400, 300), foundPage({400, 300}, {word("Beleg", 10, 10, 50, 12)}));
  int exitCode = -1;
  // qpdf ends with 0 only when it finds neither errors nor warnings; its output is kept for the
  // failure message.
  QByteArray check = test::runOnPdf(pdf, QStringLiteral("qpdf"), {"--check", "{}"}, &exitCode);
  EXPECT_EQ(exitCode, 0) << check.toStdString();
  QByteArray fonts = test::runOnPdf(pdf, QStringLiteral("pdffonts"), {"{}"});
  // name, type, encoding, emb, sub, uni: embedded, with a ToUnicode map.
  EXPECT_TRUE(fonts.contains("GlyphLessFont")) << fonts.toStdString();
  // pdffonts pads its columns with spaces; simplified() reduces them to single ones so that the
  // row can be matched as one string.
  EXPECT_TRUE(fonts.simplified().contains("CID TrueType Identity-H yes no yes")) << fonts.toStdString();
}

TEST(TextLayer, FoundPageIsScaledToThePage) {
  // Found at 1000 × 2000 on a page of 500 × 1000 points: every box halves.
  QByteArray pdf = withLayer(bandedPdf(500, 1000), foundPage({1000, 2000}, {word("Hälfte", 100, 200, 300, 40)}));
  std::vector<BboxWord> words = wordsOfPage(pdf);
  ASSERT_EQ(words.size(), 1u);
  expectNear(words[0].box, QRectF(50, 100, 150, 20), 0.5, QStringLiteral("Hälfte"));
}

// One item for each reason to skip: blank text, zero height, negative width, no height, no text.
// The good word comes last, so the test also shows that a skipped item doesn't end the drawing of
// those after it.
TEST(TextLayer, ItemsThatCannotBeDrawnAreSkipped) {
  SmartFoundItem withoutHeight = word("ohne", 10, 10, 40, 12);
  withoutHeight.box->h.reset();
  SmartFoundItem withoutText;
  withoutText.box = SmartFoundBox{10, 40, 40, 12};
  const std::vector<SmartFoundItem> items{
      word(" \n", 10, 70, 40, 12), word("flach", 10, 100, 40, 0), word("schmal", 10, 130, -5, 12),
      withoutHeight, withoutText, word("bleibt", 200, 200, 60, 12)};
  QByteArray pdf = withLayer(bandedPdf(400, 300), foundPage({400, 300}, items));
  std::vector<BboxWord> words = wordsOfPage(pdf);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "bleibt");
}

// Each page lacks one thing the layer needs: the size, its width, the items, or entries in the
// list.
TEST(TextLayer, IncompleteFoundPagesDrawNothing) {
  QByteArray plain = bandedPdf(400, 300);
  SmartFoundPage withoutSize = foundPage({400, 300}, {word("x", 1, 1, 10, 10)});
  withoutSize.size.reset();
  SmartFoundPage withoutWidth = foundPage({400, 300}, {word("x", 1, 1, 10, 10)});
  withoutWidth.size->w.reset();
  SmartFoundPage withoutItems = foundPage({400, 300}, {});
  withoutItems.items.reset();
  for (const SmartFoundPage& found : {withoutSize, withoutWidth, withoutItems, foundPage({400, 300}, {})}) {
    QByteArray pdf = withLayer(plain, found);
    EXPECT_TRUE(wordsOfPage(pdf).empty());
    // The font's name must be absent from the bytes as well: a page with nothing to draw gets no
    // font either, which the word list alone would not reveal.
    EXPECT_FALSE(pdf.contains("GlyphLessFont"));
  }
}

TEST(TextLayer, DebugShowsTheBoxes) {
  QByteArray plain = bandedPdf(400, 300);
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(plain);
  document->page(0)->setFoundPage(foundPage({400, 300}, {word("rot", 100, 150, 100, 50)}));
  document->page(0)->setDebug(true);
  QByteArray pdf = document->dataRepresentation().value();
  // One pixel per point, so the box covers pixels 100 to 200 across and 150 to 200 down. The pixel
  // read below is its centre, and the grey band only starts at 220, so the ground there is white.
  QImage image = rendered(pdf, 400, 300);
  // The first box is green at opacity 0.1 over white.
  QColor inside = image.pixelColor(150, 175);
  // Opacity 0.1 takes red from 255 to about 230, while green stays at 255.
  EXPECT_LT(inside.red(), 250);
  EXPECT_EQ(inside.green(), 255);
  EXPECT_EQ(wordsOfPage(pdf).size(), 1u);
}

// A scan shown turned: the words were found on the page as it is shown, and the layer
// turned by the page's rotation keeps them where they are shown.
TEST(TextLayer, RotatedPagesKeepTheLayerAligned) {
  for (int rotate : {0, 90, 180, 270}) {
    // A quarter turn swaps the sides: the media box of 400 × 600 is shown as 600 × 400 at 90 and
    // 270. The box is the same in all four cases, since it is given on the shown page.
    bool across = rotate % 180 != 0;
    QSizeF shown = across ? QSizeF(600, 400) : QSizeF(400, 600);
    QRectF box(100, 50, 120, 30);
    QByteArray pdf = withLayer(bandedPdf(400, 600, rotate),
                               foundPage(shown, {word("Gedreht", box.x(), box.y(), box.width(), box.height())}),
                               rotate);
    std::vector<BboxWord> words = wordsOfPage(pdf);
    ASSERT_EQ(words.size(), 1u) << rotate;
    EXPECT_EQ(words[0].text, "Gedreht") << rotate;
    expectNear(words[0].box, box, 0.5, QStringLiteral("rotate %1").arg(rotate));
  }
}

}  // namespace
}  // namespace qd
