/*
 * Checks the edit state of a page and the pages that makePage() builds from it. An edit state
 * holds an original page or image, turns, found words and an optional squeeze mode; settle()
 * records facts about the original once, and makePage() turns the whole into a new page. The
 * squeeze cases settle first, because the recorded text and rotation are part of what they set up.
 * Small generated PDFs, one of them padded with noise, steer the choice between keeping a page and
 * replacing it by its image.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "pdf/page_words.h"
#include "pdf/smart_pdf_document_manager.h"
#include "test_pdfs.h"

namespace qd {
namespace {

// The document is destroyed on return, and the shared pointer keeps the page usable without it.
// Data that does not open gives null.
std::shared_ptr<SmartPDFPage> firstPage(const QByteArray& pdf) {
  std::unique_ptr<SmartPDFDocument> document = SmartPDFDocument::fromData(pdf);
  return document ? document->page(0) : nullptr;
}

SmartFoundPage someWords() {
  SmartFoundPage words;
  words.size = SmartFoundSize::fromSize({test::kA4Width, test::kA4Height});
  words.items = {
      SmartFoundItem::make("found", SmartFoundBox::fromRect({50, 50, 40, 12}, false, std::nullopt))};
  return words;
}

// A text page in a standard font, made large by an incompressible comment in its content
// when noiseWords is not 0.
QByteArray helveticaPdf(const QByteArray& word, int noiseWords) {
  // The fixed seed gives the same bytes on every run. A 32-bit number has at most 7 digits in base
  // 36, so 60000 of them add up to 420000 bytes.
  QByteArray noise;
  QRandomGenerator random(11);
  for (int i = 0; i < noiseWords; ++i) noise += QByteArray::number(random.generate(), 36);
  // In PDF content a comment runs to the end of the line, so the newline after the noise is what
  // lets the text operators take effect.
  QByteArray content = "% " + noise + "\nBT /F1 20 Tf 100 700 Td (" + word + ") Tj ET";
  return test::rawPdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
       "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
       "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// Reads the PDF page itself and not page->foundPage(), so words carried along for a text layer do
// not make an image page look like a text page.
bool isImagePage(const std::shared_ptr<SmartPDFPage>& page) {
  return smartFoundPage(page->pdfPage()).items == std::nullopt;  // an image page has no text of its own
}

TEST(PageMeta, NewEditStates) {
  SmartPDFPageMeta a, b;
  EXPECT_EQ(a.id.size(), 36);
  EXPECT_NE(a.id, b.id);
  EXPECT_TRUE(a.fresh);
  EXPECT_FALSE(a.originalPageHasText);
  EXPECT_EQ(a.rotation, 0);
  EXPECT_EQ(a.textRotation, 0);
  EXPECT_EQ(a.originalPageRotation, 0);
  EXPECT_FALSE(a.originalPage || a.originalImage || a.foundPage || a.squeeze);
}

// Settling acts on a fresh state and then clears the flag. The original stands at 90 when first
// settled; turning it to 180 and settling again leaves the recorded 90.
TEST(PageMeta, SettleTakesTheOriginalsFactsOnce) {
  SmartPDFPageMeta blank;
  blank.originalPage = firstPage(test::textPdf({{"  "}}));
  blank.settle();
  EXPECT_FALSE(blank.fresh);
  EXPECT_FALSE(blank.originalPageHasText);

  SmartPDFPageMeta text;
  text.originalPage = firstPage(test::textPdf({{"words"}}));
  text.originalPage->pdfPage().setRotation(90);
  text.settle();
  EXPECT_TRUE(text.originalPageHasText);
  EXPECT_EQ(text.originalPageRotation, 90);
  text.originalPage->pdfPage().setRotation(180);
  text.settle();
  EXPECT_EQ(text.originalPageRotation, 90);

  SmartPDFPageMeta none;
  // With no original there is nothing to record, but the state still stops being fresh.
  none.settle();
  EXPECT_FALSE(none.fresh);
}

TEST(PageMeta, ProducedPages) {
  SmartPDFDocumentManagerGeneric manager;
  QImage pixels(100, 50, QImage::Format_RGB32);
  pixels.fill(Qt::darkGreen);

  // When both originals are set, the image supplies the page, so the size is 100 by 50 and not
  // that of the text page.
  SmartPDFPageMeta both;
  both.originalPage = firstPage(test::textPdf({{"text"}}));
  both.originalImage = SmartImage(pixels);
  both.foundPage = someWords();
  both.textRotation = 90;
  both.rotation = 270;
  std::shared_ptr<SmartPDFPage> page = manager.makePage(both);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pdfPage().mediaBox().size(), QSizeF(100, 50));  // from the image
  EXPECT_EQ(page->foundPage(), both.foundPage);
  EXPECT_EQ(page->textRotation(), 90);
  EXPECT_EQ(page->pdfPage().rotation(), 270);

  SmartPDFPageMeta copy;
  copy.originalPage = firstPage(test::textPdf({{"text"}}));
  copy.originalPage->pdfPage().setRotation(90);
  copy.originalPage->setFoundPage(someWords());
  // This turn comes on top of the one the original has: 90 - 90 = 0. The original must keep its
  // 90, since the new page is a copy.
  copy.rotation = -90;
  std::shared_ptr<SmartPDFPage> copied = manager.makePage(copy);
  ASSERT_TRUE(copied);
  EXPECT_NE(copied, copy.originalPage);
  EXPECT_EQ(copied->pdfPage().rotation(), 0);
  EXPECT_FALSE(copied->foundPage());  // the edit state has no words
  EXPECT_EQ(copy.originalPage->pdfPage().rotation(), 90);

  EXPECT_EQ(manager.makePage(SmartPDFPageMeta()), nullptr);
}

TEST(PageMeta, SqueezedPdfPageIsAnImageOnlyWhenThatIsSmallerOrTheWordsAreFound) {
  SmartPDFDocumentManagerGeneric manager;
  struct Case {
    QByteArray pdf;
    bool withFoundWords;
    bool expectImage;
  };
  const Case table[] = {
      {helveticaPdf("Light", 0), false, false},     // the page is smaller than its image
      {helveticaPdf("Heavy", 60000), false, true},  // the image is smaller
      {helveticaPdf("Light", 0), true, true},       // found words on a page with text: always
  };
  for (const Case& c : table) {
    SmartPDFPageMeta meta;
    meta.originalPage = firstPage(c.pdf);
    // Has to come before settle(), which records the 90 degrees of the original.
    meta.originalPage->pdfPage().setRotation(90);
    meta.settle();
    meta.squeeze = SmartPDFSqueezeMode::preset("strong");
    meta.textRotation = 180;
    if (c.withFoundWords) meta.foundPage = someWords();
    std::shared_ptr<SmartPDFPage> page = manager.makePage(meta);
    ASSERT_TRUE(page);
    EXPECT_EQ(isImagePage(page), c.expectImage) << c.pdf.size();
    // The remaining checks hold for image pages; a page that was kept has neither the turned size
    // nor the words.
    if (!c.expectImage) continue;
    EXPECT_EQ(page->pdfPage().mediaBox().size(), QSizeF(842, 595));  // the rendering as shown
    // The image is rendered with the page's 90 degrees already applied, so the text turn is
    // reduced by them.
    EXPECT_EQ(page->textRotation(), 90);                             // 180 - 90
    ASSERT_TRUE(page->foundPage() && page->foundPage()->items);
    if (!c.withFoundWords)
      EXPECT_EQ(page->foundPage()->items->front().text, "Heavy");  // the page's own lines

    // The page is put into a document of its own, so that the written size and the check by qpdf
    // concern this page alone.
    SmartPDFDocumentManagerGeneric holder;
    holder.append(page);
    std::optional<QByteArray> bytes = holder.dataRepresentation();
    ASSERT_TRUE(bytes);
    // Starts at -1 so that a program that never ran cannot pass for exit code 0.
    int exitCode = -1;
    test::runOnPdf(*bytes, "qpdf", {"--check", "{}"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // The quarter matters for the page padded with noise; for the light page, whose PDF is tiny,
    // the flat 20000 bytes are practically the whole limit.
    EXPECT_LT(bytes->size(), c.pdf.size() / 4 + 20000);
  }
}

}  // namespace
}  // namespace qd
