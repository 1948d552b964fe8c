/*
 * Checks how text is read out of a PDF page: as single words with boxes, as lines with boxes, and
 * as lines in the order they appear in print. The boxes are compared with pdftotext and with the
 * layout that produced the page, then again after the page has been turned, shifted or cropped.
 * The last cases go up to the whole document, whose found words are gathered from the first pages
 * up to a limit and written as JSON.
 */
#include "pdf/page_words.h"
#include "pdf/smart_pdf_document.h"

#include "test_pdfs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <gtest/gtest.h>

#include <algorithm>

namespace qd {
namespace {

using test::kA4Height;
using test::kA4Width;

// The lines hold 2, 3 and 2 words, seven together, so the words of the second line start at index
// 2.
const QStringList kInvoiceLines = {"Invoice 2024-117", "Total 1.234,56 EUR.", "Thank you"};

// The ASSERT macros work in functions returning void, so a failed load is recorded with EXPECT and
// null is still returned.
std::unique_ptr<SmartPDFDocument> open(const QByteArray& pdf) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  EXPECT_TRUE(document);
  return document;
}

// The temporary document lives until the end of the full expression, so the page is read while its
// document still exists.
SmartFoundPage wordsOf(const QByteArray& pdf) { return smartFoundPage(open(pdf)->page(0)->pdfPage()); }

// Compares to half a point. All four sides are optional values and have to be set before they are
// read here.
void expectNear(const SmartFoundBox& box, const QRectF& expected, const std::string& what) {
  EXPECT_NEAR(*box.x, expected.x(), 0.5) << what;
  EXPECT_NEAR(*box.y, expected.y(), 0.5) << what;
  EXPECT_NEAR(*box.w, expected.width(), 0.5) << what;
  EXPECT_NEAR(*box.h, expected.height(), 0.5) << what;
}

// Sets page keys with qpdf itself, as another program would have written them.
QByteArray withPageKeys(const QByteArray& pdf, int rotate, const char* mediaBox, const char* cropBox) {
  // A rotation of 0 or a null box leaves that key as the PDF has it.
  return test::editedWithQpdf(pdf, [&](QPDF& qpdf) {
    QPDFObjectHandle page = qpdf.getAllPages().at(0);
    if (rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    if (mediaBox) page.replaceKey("/MediaBox", QPDFObjectHandle::parse(mediaBox));
    if (cropBox) page.replaceKey("/CropBox", QPDFObjectHandle::parse(cropBox));
  });
}

TEST(PageWords, WordsHaveTheirBoxesOnTheA4Page) {
  QByteArray pdf = test::textPdf({kInvoiceLines});
  SmartFoundPage found = wordsOf(pdf);
  // SmartFoundSize takes the height first, then the width.
  EXPECT_EQ(found.size, SmartFoundSize({kA4Height, kA4Width}));
  EXPECT_FALSE(found.fonts);
  EXPECT_FALSE(found.dpi);
  ASSERT_TRUE(found.items);

  // pdftotext measures the unrotated page from its top-left corner: the same boxes.
  std::vector<test::BboxWord> reference = test::pdftotextWords(pdf).at(0);
  ASSERT_EQ(found.items->size(), reference.size());
  ASSERT_EQ(found.items->size(), 7u);
  for (size_t i = 0; i < reference.size(); ++i) {
    const SmartFoundItem& item = found.items->at(i);
    EXPECT_EQ(item.text, reference[i].text);
    expectNear(*item.box, reference[i].box, item.text->toStdString());
    EXPECT_FALSE(item.font || item.cf || item.bl);
  }
  // And where the font put them: left edges and widths as laid out, on their baselines.
  std::vector<test::LaidOutWord> laidOut = test::layOutLine(kInvoiceLines[1]);
  for (size_t i = 0; i < laidOut.size(); ++i) {
    // Skips the two words of the first line.
    const SmartFoundBox& box = *found.items->at(2 + i).box;
    EXPECT_EQ(found.items->at(2 + i).text, laidOut[i].text);
    EXPECT_NEAR(*box.x, laidOut[i].left, 0.5) << laidOut[i].text.toStdString();
    EXPECT_NEAR(*box.w, laidOut[i].width, 0.5) << laidOut[i].text.toStdString();
    double baseline = test::kFirstBaseline + test::kLineSpacing;
    // Boxes count y downwards from the top, so the top edge lies above the baseline when y is
    // smaller. The box has to start at least 8 points above the baseline and end below it.
    EXPECT_LT(*box.y, baseline - 8);
    EXPECT_GT(*box.y + *box.h, baseline);
  }
}

// Takes the boxes of the untouched page as the measure and expects the same ones under each turn
// and box. The shifted media box is still A4: 545 + 50 = 595 wide and 942 - 100 = 842 high.
TEST(PageWords, BoxesStayInUnrotatedPageSpace) {
  QByteArray pdf = test::textPdf({kInvoiceLines});
  std::vector<SmartFoundItem> upright = *wordsOf(pdf).items;
  struct Case {
    int rotate;
    const char* mediaBox;
    const char* cropBox;
  } cases[] = {
      {90, nullptr, nullptr},
      {180, nullptr, nullptr},
      {270, nullptr, nullptr},
      {-90, nullptr, nullptr},
      // Same size, origin elsewhere: the text keeps its page-space place, so its boxes stay.
      {0, "[-50 100 545 942]", nullptr},
      {90, "[-50 100 545 942]", nullptr},
      {0, nullptr, "[30 40 500 800]"},
      {270, nullptr, "[30 40 500 800]"},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.rotate) + " " + (c.mediaBox ? c.mediaBox : "") + (c.cropBox ? c.cropBox : "");
    SmartFoundPage found = wordsOf(withPageKeys(pdf, c.rotate, c.mediaBox, c.cropBox));
    // The size follows the media box without its turn: the crop box of 470 by 760 does not shrink
    // it, and a quarter turn does not swap height and width.
    EXPECT_EQ(found.size, SmartFoundSize({kA4Height, kA4Width})) << what;
    ASSERT_EQ(found.items->size(), upright.size()) << what;
    // Turned pages may list their words in another order; the texts are unique.
    for (const SmartFoundItem& word : upright) {
      auto same = std::find_if(found.items->begin(), found.items->end(),
                               [&](const SmartFoundItem& item) { return item.text == word.text; });
      ASSERT_NE(same, found.items->end()) << what << " " << word.text->toStdString();
      expectNear(*same->box, *word.box->rect(), what + " " + word.text->toStdString());
    }
  }
}

// The two readers differ on an empty page: the words have no list at all, which also drops the key
// from the JSON, while the lines have a list with nothing in it. Callers have to check the first
// before reading it.
TEST(PageWords, PageWithoutTextHasASizeAndNoItems) {
  QByteArray pdf = test::textPdf({{}});
  SmartFoundPage words = wordsOf(pdf);
  EXPECT_EQ(words.size, SmartFoundSize({kA4Height, kA4Width}));
  EXPECT_FALSE(words.items);
  EXPECT_FALSE(words.text().contains("items"));
  SmartFoundPage lines = smartFoundLines(open(pdf)->page(0)->pdfPage());
  ASSERT_TRUE(lines.items);
  EXPECT_TRUE(lines.items->empty());
}

TEST(PageWords, LinesJoinTheirWordsWithSpaces) {
  QByteArray pdf = test::textPdf({{"one two three", "Total 12,50."}});
  std::unique_ptr<SmartPDFDocument> document = open(pdf);
  SmartFoundPage words = smartFoundPage(document->page(0)->pdfPage());
  SmartFoundPage lines = smartFoundLines(document->page(0)->pdfPage());
  ASSERT_EQ(words.items->size(), 5u);
  EXPECT_EQ(words.items->at(4).text, "12,50.");  // punctuation stays with its word
  ASSERT_EQ(lines.items->size(), 2u);
  EXPECT_EQ(lines.items->at(0).text, "one two three");
  EXPECT_EQ(lines.items->at(1).text, "Total 12,50.");
  // The box of a line is the union of its words' boxes; on one straight line the first and the
  // last word are enough to span it.
  QRectF first = *words.items->at(0).box->rect(), third = *words.items->at(2).box->rect();
  expectNear(*lines.items->at(0).box, first.united(third), "line box");
}

// After the quarter turn a printed line runs down the shown page. Its words still have to form one
// line, in reading order, and not one line per word.
TEST(PageWords, LinesOfARotatedPageAreReadAsItIsShown) {
  QByteArray pdf = withPageKeys(test::textPdf({{"one two three", "four seven"}}), 90, nullptr, nullptr);
  SmartFoundPage lines = smartFoundLines(open(pdf)->page(0)->pdfPage());
  ASSERT_EQ(lines.items->size(), 2u);
  EXPECT_EQ(lines.items->at(0).text, "one two three");
  EXPECT_EQ(lines.items->at(1).text, "four seven");
}

// Text written right column first and a label and its amount set apart without a space
// character, as many invoice programs write them.
QByteArray placedTextPdf() {
  // The first two texts share the baseline at 700, with the right one at x 300 written before the
  // left one at 50. The amount is moved 90 points on from the label, to x 140, with no space
  // character between them.
  const QByteArray content =
      "BT /F1 10 Tf 300 700 Td (Mueller GmbH) Tj ET "
      "BT /F1 10 Tf 50 700 Td (Datum: 03.05.2024) Tj ET "
      "BT /F1 10 Tf 50 650 Td (Gesamtbetrag) Tj 90 0 Td (1.234,55) Tj ET";
  return test::rawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                       "/Resources << /Font << /F1 5 0 R >> >> >>",
                       "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

TEST(PageWords, DisplayedTextLinesFollowThePrintNotTheExtractionOrder) {
  // Texts on one baseline are joined from left to right, whatever their order in the content, and
  // a gap between them becomes a space.
  const QStringList lines = smartDisplayedTextLines(open(placedTextPdf())->page(0)->pdfPage());
  EXPECT_EQ(lines, QStringList({"Datum: 03.05.2024 Mueller GmbH", "Gesamtbetrag 1.234,55"}));
}

// At 180 degrees the first printed line lies at the bottom of the shown page and still has to come
// first.
TEST(PageWords, DisplayedTextLinesOfATurnedPageAreReadAsItIsShown) {
  for (int rotate : {90, 180, 270}) {
    QByteArray pdf = withPageKeys(test::textPdf({{"one two three", "four seven"}}), rotate, nullptr, nullptr);
    EXPECT_EQ(smartDisplayedTextLines(open(pdf)->page(0)->pdfPage()), QStringList({"one two three", "four seven"}))
        << rotate;
  }
}

// The character beyond the basic plane takes two UTF-16 units in a QString. An offset counted in
// characters would be one short from there on and would cut the last word wrongly.
TEST(PageWords, WordsAfterCharactersOfSeveralCodeUnitsAreFound) {
  // A combining accent, a character beyond the basic plane, a non-Latin script.
  QByteArray pdf = test::textPdf({{QString::fromUtf8("Cafe\xcc\x81 \xf0\x9d\x90\x80 \xce\xb1\xce\xb2 last")}});
  SmartFoundPage words = wordsOf(pdf);
  ASSERT_TRUE(words.items);
  ASSERT_FALSE(words.items->empty());
  EXPECT_EQ(words.items->back().text, "last");
}

TEST(FoundDocument, TakesTheWordsOfTheFirstPagesUpToTheLimit) {
  std::vector<QStringList> five;
  for (int i = 1; i <= 5; ++i) five.push_back({QStringLiteral("Page%1 text").arg(i)});
  struct Case {
    // The expected count is the smaller of pages and limit: 5 pages with limit 3 give 3, 2 pages
    // with limit 3 give 2, and limit 0 gives an empty list, not a missing one.
    int pages, limit;
    size_t expected;
  } cases[] = {{5, 3, 3}, {2, 3, 2}, {5, 0, 0}, {5, 10, 5}};
  for (const Case& c : cases) {
    std::vector<QStringList> pages(five.begin(), five.begin() + c.pages);
    SmartFoundDocument found = open(test::textPdf(pages))->foundDocument(c.limit);
    ASSERT_TRUE(found.pages);
    ASSERT_EQ(found.pages->size(), c.expected) << c.pages << " " << c.limit;
    for (size_t i = 0; i < c.expected; ++i) {
      // The text Page1 text splits into two words, and the first names the page. Pages are
      // numbered from 1 and the list from 0, hence i + 1.
      EXPECT_EQ(found.pages->at(i).items->at(0).text, QStringLiteral("Page%1").arg(i + 1));
    }
  }
}

// Without an info dictionary the author and creator are written as empty strings and not left out,
// so readers of the JSON find the same keys for each file.
TEST(FoundDocument, JsonHasSourceAndEmptyAttributesOfAFileWithoutInfo) {
  QByteArray pdf = test::editedWithQpdf(test::textPdf({{"Hello"}}),
                                        [](QPDF& qpdf) { qpdf.getTrailer().removeKey("/Info"); });
  std::unique_ptr<SmartPDFDocument> document = open(pdf);
  QString json = document->foundDocument(3).text();
  // Compares the start alone, since the words and their measured boxes follow.
  EXPECT_TRUE(json.startsWith(R"({"author":"","creator":"","source":"pdf","pages":[{"size":{"h":842,"w":595},)"))
      << json.toStdString();
  EXPECT_EQ(document->foundDocument(0).text(), R"({"author":"","creator":"","source":"pdf","pages":[]})");
}

// Words set on a page are meant for its text layer. The document's found words come from the
// printed text, so recognised must not replace printed.
TEST(FoundDocument, IgnoresTheWordsAPageCarriesForItsTextLayer) {
  std::unique_ptr<SmartPDFDocument> document = open(test::textPdf({{"printed"}}));
  SmartFoundPage recognised;
  recognised.items = {SmartFoundItem::make("recognised", SmartFoundBox{1, 2, 3, 4})};
  document->page(0)->setFoundPage(recognised);
  EXPECT_EQ(document->foundDocument(1).pages->at(0).items->at(0).text, "printed");
}

}  // namespace
}  // namespace qd
