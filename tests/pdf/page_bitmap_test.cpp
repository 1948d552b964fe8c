/*
 * Renders PDF pages to bitmaps and checks their size, orientation, background and content, and the
 * errors for what cannot be rendered. withPage() changes one key of a page through qpdf,
 * firstPage() opens the resulting bytes, and bitmapImage() renders the page. Most positions are
 * checked at 72 dpi, where one pixel is one point, so distances on the page can be compared with
 * pixels directly. inkOf() finds where the text landed.
 */
#include "pdf/page_bitmap.h"

#include "pdf/smart_pdf_document.h"
#include "test_pdfs.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <gtest/gtest.h>

namespace qd {
namespace {

QByteArray withPage(const QByteArray& pdf, const char* key, QPDFObjectHandle value) {
  return test::editedWithQpdf(pdf, [&](QPDF& qpdf) {
    QPDFObjectHandle page = qpdf.getAllPages().at(0);
    page.replaceKey(key, value);
  });
}

// The page outlives the local document pointer and is rendered by the callers afterwards, so a
// PdfPage has to keep working without the caller holding its document.
PdfPage firstPage(const QByteArray& pdf) {
  std::shared_ptr<PdfDocument> document = PdfDocument::open(pdf);
  EXPECT_TRUE(document);
  return document->page(0);
}

// The bounding rectangle of the dark pixels: where the text went.
QRect inkOf(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The threshold leaves out the light edge pixels of smoothed text, one reason why the tests
      // allow 2 pixels of difference. Without dark pixels the rectangle stays null.
      if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

TEST(PageBitmap, SizeFollowsTheResolutionAndTheRotation) {
  QByteArray pdf = test::textPdf({{"Hello"}});
  // 595 × 144 / 72 = 1190 and 842 × 144 / 72 = 1684. An odd number of quarter turns swaps the
  // sides in pixels and in points; -90 acts like 270 and 360 like 0.
  struct Case {
    int rotate;
    QSize pixels;
    QSizeF points;
  } cases[] = {
      {0, {1190, 1684}, {595, 842}},   {90, {1684, 1190}, {842, 595}}, {270, {1684, 1190}, {842, 595}},
      {-90, {1684, 1190}, {842, 595}}, {180, {1190, 1684}, {595, 842}}, {360, {1190, 1684}, {595, 842}},
  };
  for (const Case& c : cases) {
    PdfPage page = firstPage(withPage(pdf, "/Rotate", QPDFObjectHandle::newInteger(c.rotate)));
    std::optional<SmartImage> image = bitmapImage(page, 144);
    ASSERT_TRUE(image) << c.rotate;
    EXPECT_EQ(image->bitmap().size(), c.pixels) << c.rotate;
    EXPECT_EQ(image->pointSize(), c.points) << c.rotate;
    EXPECT_EQ(image->smartDPI(), 144) << c.rotate;
  }
}

TEST(PageBitmap, FractionalMediaBoxIsCutTowardZero) {
  // The height is the telling side: 841.9 is cut to 841, where rounding would give 842. The width
  // is 595 either way.
  QByteArray pdf = withPage(test::textPdf({{"Hello"}}), "/MediaBox", QPDFObjectHandle::parse("[0 0 595.3 841.9]"));
  std::optional<SmartImage> image = bitmapImage(firstPage(pdf), 72);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->bitmap().size(), QSize(595, 841));
}

TEST(PageBitmap, EmptyAreasAreOpaqueWhiteAndTheContentIsDrawn) {
  std::optional<SmartImage> image = bitmapImage(firstPage(test::textPdf({{"Hello World"}})), 72);
  ASSERT_TRUE(image);
  const QImage& bitmap = image->bitmap();
  for (QPoint corner : {QPoint(0, 0), QPoint(594, 0), QPoint(0, 841), QPoint(594, 841)}) {
    EXPECT_EQ(bitmap.pixel(corner), qRgba(255, 255, 255, 255));
  }
  QRect ink = inkOf(bitmap);
  // Drawn from x 56 on the baseline at 80.
  EXPECT_NEAR(ink.left(), test::kTextLeft, 2);
  // The text has no letters reaching below the baseline, so its lowest dark row lies at the
  // baseline.
  EXPECT_NEAR(ink.bottom(), test::kFirstBaseline, 2);
}

TEST(PageBitmap, TurnedPageIsRenderedAsShown) {
  QByteArray pdf = test::textPdf({{"Hello World"}});
  QRect upright = inkOf(bitmapImage(firstPage(pdf), 72)->bitmap());
  // A quarter turn clockwise brings the top-left text to the top right, reading downward.
  QImage turned = bitmapImage(firstPage(withPage(pdf, "/Rotate", QPDFObjectHandle::newInteger(90))), 72)->bitmap();
  // A point (x, y) of the upright page moves to column 841 - y and row x. The left edge of the
  // text thus becomes its top, its top becomes the right edge, and its width becomes its height.
  QRect ink = inkOf(turned);
  EXPECT_NEAR(ink.top(), upright.left(), 2);
  EXPECT_NEAR(ink.right(), 841 - upright.top(), 2);
  EXPECT_NEAR(ink.height(), upright.width(), 2);
}

TEST(PageBitmap, WholeMediaBoxIsRenderedAlsoWhenTheCropBoxIsSmaller) {
  QByteArray pdf = test::textPdf({{"Hello World"}});
  // PDF boxes count from the bottom left. The text starts at x 56, left of 200, and its baseline
  // is at 842 - 80 = 762, above 600.
  QByteArray cropped = withPage(pdf, "/CropBox", QPDFObjectHandle::parse("[200 0 595 600]"));
  QImage full = bitmapImage(firstPage(pdf), 72)->bitmap();
  QImage image = bitmapImage(firstPage(cropped), 72)->bitmap();
  EXPECT_EQ(image.size(), QSize(595, 842));
  EXPECT_EQ(inkOf(image), inkOf(full));  // the text lies outside the crop box
}

TEST(PageBitmap, ResolutionOfZeroOrLessIsRefused) {
  PdfPage page = firstPage(test::textPdf({{"Hello"}}));
  for (int dpi : {0, -72}) {
    // Starts with a different error, so a call that fails without setting it would not pass.
    SmartPDFPageError error = SmartPDFPageError::cannotCopyData;
    EXPECT_FALSE(bitmapImage(page, dpi, &error));
    EXPECT_EQ(error, SmartPDFPageError::cannotCreateBitmap);
  }
  SmartPDFPageError error = SmartPDFPageError::cannotCopyData;
  // A positive but huge size ends in the same error as a resolution of zero.
  EXPECT_FALSE(renderBitmap(page, 1e6, 1e6, &error));
  EXPECT_EQ(error, SmartPDFPageError::cannotCreateBitmap);
}

TEST(PageBitmap, RemovedPageCannotBeRendered) {
  std::shared_ptr<PdfDocument> document = PdfDocument::open(test::textPdf({{"Hello"}}));
  // The page is taken before its removal while the document stays open, so it is the removal that
  // makes rendering fail, with an error of its own.
  PdfPage page = document->page(0);
  ASSERT_TRUE(document->removePage(0));
  SmartPDFPageError error = SmartPDFPageError::cannotCopyData;
  EXPECT_FALSE(bitmapImage(page, 72, &error));
  EXPECT_EQ(error, SmartPDFPageError::cannotGetPageAndContext);
}

}  // namespace
}  // namespace qd
