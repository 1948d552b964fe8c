/*
 * Checks what a page carries besides its PDF content: recognised words, a text rotation and a
 * debug switch. Drawing goes to a `PdfCanvas`, whose content text is then searched for the
 * transformation that places the word layer. Other tests cover copying a page into a document of
 * its own and scaling it to a thumbnail. Pages are held by shared pointers and are also used after
 * the document object that gave them is gone.
 */
#include "pdf/smart_pdf_page.h"

#include "pdf/page_words.h"
#include "pdf/smart_pdf_document.h"
#include "platform/kit/user_defaults.h"
#include "platform/pdfkit/pdf_canvas.h"
#include "platform/pdfkit/pdf_document.h"
#include "test_pdfs.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace qd {
namespace {

SmartFoundPage recognisedWords() {
  SmartFoundPage page;
  page.size = SmartFoundSize{2000, 1000};
  page.items = {SmartFoundItem::make("Total", SmartFoundBox{100, 200, 300, 40})};
  return page;
}

// The transformation the canvas's content concatenates; identity when it has none.
QTransform concatenated(const PdfCanvas& canvas) {
  // "cm" is the PDF operator that multiplies the current matrix. Its six numbers come in the same
  // order as the arguments of `QTransform`, so they can be passed straight on. Only the first
  // match counts.
  static const QRegularExpression kCm(QStringLiteral("(\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) cm"));
  QRegularExpressionMatch m = kCm.match(QString::fromLatin1(canvas.content()));
  if (!m.hasMatch()) return {};
  auto n = [&](int i) { return m.captured(i).toDouble(); };
  return QTransform(n(1), n(2), n(3), n(4), n(5), n(6));
}

void expectNear(QPointF actual, QPointF expected, const std::string& what) {
  EXPECT_NEAR(actual.x(), expected.x(), 0.01) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 0.01) << what;
}

TEST(SmartPDFPage, NewPageHasTheDefaults) {
  std::shared_ptr<SmartPDFPage> page = SmartPDFPage::create();
  EXPECT_FALSE(page->debug());
  EXPECT_EQ(page->textRotation(), 0);
  EXPECT_FALSE(page->foundPage());
  EXPECT_EQ(page->pdfPage().mediaBox(), QRectF(0, 0, 612, 792));
  // The document is a temporary that ends with this statement; the page must stay usable without
  // it.
  std::shared_ptr<SmartPDFPage> opened = SmartPDFDocument::fromData(test::textPdf({{"x"}}))->page(0);
  EXPECT_FALSE(opened->debug());
  EXPECT_EQ(opened->textRotation(), 0);
  EXPECT_FALSE(opened->foundPage());
}

TEST(SmartPDFPage, CloneIsAFaithfulCopyInADocumentOfItsOwn) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(test::textPdf({{"first"}, {"Hello page"}}));
  std::shared_ptr<SmartPDFPage> page = document->page(1);
  // Each value set here differs from the default of a new page, so a clone that forgets one is
  // noticed.
  page->pdfPage().setRotation(270);
  page->setFoundPage(recognisedWords());
  page->setTextRotation(90);
  page->setDebug(true);

  std::shared_ptr<SmartPDFPage> clone = page->clone();
  ASSERT_NE(clone, page);
  // Two handles on the same document would pass the content checks below, so separate ownership is
  // tested first.
  EXPECT_NE(clone->pdfPage().document(), page->pdfPage().document());
  EXPECT_EQ(clone->pdfPage().document()->pageCount(), 1);
  EXPECT_EQ(clone->foundPage(), page->foundPage());
  EXPECT_EQ(clone->textRotation(), 90);
  EXPECT_TRUE(clone->debug());
  EXPECT_EQ(clone->pdfPage().rotation(), 270);
  // Here the words are read from the PDF content itself, unlike `foundPage()`, which holds the
  // words set above.
  EXPECT_EQ(smartFoundPage(clone->pdfPage()), smartFoundPage(page->pdfPage()));

  // The copy outlives its original and stands on its own.
  document.reset();
  page.reset();
  EXPECT_EQ(smartFoundPage(clone->pdfPage()).items->at(0).text, "Hello");
}

TEST(SmartPDFPage, CloneThatFailsAnswersThePageItself) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(test::textPdf({{"x"}}));
  std::shared_ptr<SmartPDFPage> page = document->page(0);
  // The page object still exists, but its document has no page any more. `clone()` then returns
  // the same pointer and logs the problem, so a caller can't take the result for a separate copy
  // without comparing.
  ASSERT_TRUE(document->pdfDocument()->removePage(0));  // nothing left to copy
  test::LogCapture log;
  EXPECT_EQ(page->clone(), page);
  EXPECT_TRUE(log.contains(kLogTrace, "Problems cloning page"));
}

TEST(SmartPDFPage, ThumbnailHasOnePixelPerPoint) {
  std::shared_ptr<PdfDocument> document = PdfDocument::create();
  std::shared_ptr<SmartPDFPage> square = SmartPDFPage::wrapping(document->insertBlankPage(500, 500, 0));
  struct Case {
    double scale;
    // The 500-point square is fitted into the asked size: 1000 × 1000 doubles it, and 100 × 50
    // leaves 50 × 50, bound by the shorter side. The screen scale changes neither pixels nor
    // points.
    QSizeF asked, expected;
  } cases[] = {{2, {1000, 1000}, {1000, 1000}}, {1, {1000, 1000}, {1000, 1000}}, {1, {100, 50}, {50, 50}}};
  for (const Case& c : cases) {
    test::LogCapture log;
    SmartImage thumb = square->thumbnail72DPI(c.asked, c.scale);
    EXPECT_EQ(thumb.pointSize(), c.expected) << c.scale;
    EXPECT_EQ(QSizeF(thumb.bitmap().size()), c.expected) << c.scale;
    EXPECT_EQ(thumb.smartDPI(), 72);
    EXPECT_EQ(log.count(kLogWarning), 0);
  }
  // A4 keeps its proportions inside the asked square.
  SmartImage a4 = SmartPDFDocument::fromData(test::textPdf({{"x"}}))->page(0)->thumbnail72DPI({842, 842}, 1);
  // The test page is 595 × 842 points, so its height already fills the square and the factor is 1.
  EXPECT_EQ(a4.bitmap().size(), QSize(595, 842));
}

TEST(SmartPDFPage, TextLayerTurnsByTheTextRotation) {
  std::shared_ptr<PdfDocument> document = PdfDocument::create();
  std::shared_ptr<SmartPDFPage> page = SmartPDFPage::wrapping(document->insertBlankPage(500, 1000, 0));
  page->setFoundPage(recognisedWords());
  // Three probes fix the transformation: the centre must not move, and one-point steps to the
  // right and up show turn and scale. PDF coordinates grow upwards, so up is y + 1.
  const QPointF centre(250, 500), right(251, 500), up(250, 501);
  // On this 500 × 1000 page the factors are 1000 / 500 = 2 across and 500 / 1000 = 0.5 upwards.
  // For 90 degrees the step (1, 0) becomes (2, 0) and turns to (0, 2), so it ends at (250, 502);
  // the step (0, 1) becomes (0, 0.5) and turns to (-0.5, 0). 45 degrees is scaled the same way
  // before it turns.
  struct Case {
    int degrees;
    QPointF rightGoesTo, upGoesTo;  // where a step from the centre goes
  } cases[] = {
      {0, right, up},
      {360, right, up},
      // A quarter turn: scaled by (2, 0.5) first, then turned, so the layer laid out in the
      // upright media box covers the turned page (text layer tests check it with pdftotext).
      {450, {250, 502}, {249.5, 500}},
      {90, {250, 502}, {249.5, 500}},
      {-90, {250, 498}, {250.5, 500}},
      {180, {249, 500}, {250, 499}},      // a half turn, not scaled
      {-180, {249, 500}, {250, 499}},
      {45, {250 + 2 * M_SQRT1_2, 500 + 2 * M_SQRT1_2}, {250 - 0.5 * M_SQRT1_2, 500 + 0.5 * M_SQRT1_2}},
  };
  for (const Case& c : cases) {
    page->setTextRotation(c.degrees);
    PdfCanvas canvas;
    page->draw(canvas);
    QTransform transform = concatenated(canvas);
    std::string what = std::to_string(c.degrees);
    // Whole turns must write no matrix at all, not even an identity.
    EXPECT_EQ(canvas.content().contains(" cm"), c.degrees % 360 != 0) << what;
    expectNear(transform.map(centre), centre, what);
    expectNear(transform.map(right), c.rightGoesTo, what);
    expectNear(transform.map(up), c.upGoesTo, what);
  }
}

TEST(SmartPDFPage, PageWithoutFoundWordsDrawsNothing) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(test::textPdf({{"x"}}));
  // A rotation alone must not put a matrix on the canvas when there are no words to place.
  document->page(0)->setTextRotation(90);
  PdfCanvas canvas;
  document->page(0)->draw(canvas);
  EXPECT_TRUE(canvas.isEmpty());
  // So the written document is the document as it was.
  QByteArray written = document->dataRepresentation().value();
  EXPECT_EQ(written, document->pdfDocument()->write().value());
}

TEST(SmartPDFPage, DebugDefaultSwitchesDebugOnForGood) {
  QTemporaryDir dir;
  // Points the shared defaults at a temporary file, so the test does not write into the user's
  // settings.
  UserDefaults::setStandardFile(dir.filePath("defaults.ini"));
  std::shared_ptr<SmartPDFPage> page = SmartPDFPage::create();
  // Set after the page was created, so the switch can only be picked up while drawing.
  UserDefaults::standard().setValue("debug", true);
  PdfCanvas canvas;
  page->draw(canvas);
  EXPECT_TRUE(page->debug());
  UserDefaults::standard().setValue("debug", false);
  // Drawing turns debug on but never off: the page keeps its own flag although the default is
  // false again.
  page->draw(canvas);
  EXPECT_TRUE(page->debug());
}

}  // namespace
}  // namespace qd
