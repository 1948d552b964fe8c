/*
 * Checks how page images are shrunk and encoded for a squeeze mode, how the image for text
 * recognition is made, and how an image is fitted to paper. The synthetic scans carry a size in
 * points beside their pixels, and the two together give the resolution that decides whether
 * optimizeImage() redraws. Its result holds the bitmap, the encoded bytes, their count and the
 * encoding chosen, and the tests compare these with each other. The fallback paths are observed
 * through the log.
 */
#include "pdf/image_optimization.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>

#include "pdf/smart_pdf_page.h"
#include "pdf/smart_pdf_page_meta.h"
#include "test_pdfs.h"

namespace qd {
namespace {

// A page-like scan: white paper, dark text-like bars and some noise, at the resolution.
SmartImage scan(QSizeF points, int dpi) {
  // Pixels are points × dpi / 72, cut to whole numbers: 240 points at 300 dpi give 1000 pixels,
  // 595 points give 2479.
  QImage bitmap(static_cast<int>(points.width() * dpi / 72), static_cast<int>(points.height() * dpi / 72),
                QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  QPainter painter(&bitmap);
  // The fixed seed gives the same bars on every run, so the encoded sizes do not vary between
  // runs.
  QRandomGenerator random(7);
  // The + 1 keeps the step above zero for bitmaps lower than 30 pixels, where height / 30 is 0 and
  // the loop would not end. At 750 pixels the bars start at 37 and follow every 26.
  for (int y = bitmap.height() / 20; y < bitmap.height() * 9 / 10; y += bitmap.height() / 30 + 1) {
    painter.fillRect(bitmap.width() / 10, y, random.bounded(bitmap.width() / 2, bitmap.width() * 8 / 10),
                     bitmap.height() / 80 + 1, QColor(30, 30, 40));
  }
  return SmartImage(bitmap, points);
}

std::shared_ptr<SmartPDFSqueezeMode> mode(const char* id) { return SmartPDFSqueezeMode::preset(id); }

TEST(ImageOptimization, RedrawsOnlyImagesFinerThanTheMode) {
  struct Case {
    int dpi;
    const char* mode;
    int expectedPixelsWide;  // of a 240-point-wide image
  };
  // Pixels over points give the resolution: 480 over 240 is 144 dpi for medium, 240 over 240 is 72
  // dpi for strong.
  const Case table[] = {
      {300, "medium", 480},  // 144 / 300: 48 % of 1000 pixels
      {72, "low", 240},      // 72 is not finer than 300: only re-encoded
      {144, "medium", 480},  // equal: no redraw
      {300, "strong", 240},
  };
  for (const Case& c : table) {
    SmartImage image = scan(QSizeF(240, 180), c.dpi);
    SmartImageMeta optimized = optimizeImage(image, mode(c.mode));
    EXPECT_EQ(optimized.image.bitmap().width(), c.expectedPixelsWide) << c.dpi << " " << c.mode;
    EXPECT_EQ(optimized.image.pointSize(), QSizeF(240, 180));
    EXPECT_NE(optimized.mode, SmartImageMetaMode::undefined);
    EXPECT_EQ(optimized.count, optimized.data.size());
    // Decoding the bytes shows that they hold the redrawn bitmap and not the one before it.
    EXPECT_EQ(QImage::fromData(optimized.data).size(), optimized.image.bitmap().size());
  }
}

TEST(ImageOptimization, ThreeHundredDpiScanWithMediumKeepsFortyEightPercentOfItsPixels) {
  SmartImage image = scan(QSizeF(595, 842), 300);
  SmartImageMeta optimized = optimizeImage(image, mode("medium"));
  // 595 points at 144 dpi are 1190 pixels, and 1190 / 2479 is 0.48. The small tolerance below
  // takes up the cut to whole pixels in scan().
  EXPECT_EQ(optimized.image.bitmap().width(), static_cast<int>(595 * 2));
  EXPECT_NEAR(optimized.image.bitmap().width() / double(image.bitmap().width()), 0.48, 0.001);
  EXPECT_NEAR(optimized.image.bitmap().height() / double(image.bitmap().height()), 0.48, 0.001);
  EXPECT_EQ(optimized.image.smartDPI(), 144);
}

TEST(ImageOptimization, WithoutModeTheImageStaysUnencoded) {
  SmartImage image = scan(QSizeF(100, 100), 150);
  SmartImageMeta optimized = optimizeImage(image, nullptr);
  // The largest count marks an image without encoded bytes; a real encoding cannot be larger.
  EXPECT_EQ(optimized.count, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(optimized.mode, SmartImageMetaMode::undefined);
  EXPECT_EQ(optimized.image.bitmap(), image.bitmap());
}

TEST(ImageOptimization, JpegWinsOnlyWhenStrictlySmaller) {
  // The PNG size is the first argument and the JPEG size the second. A tie goes to PNG, which
  // loses nothing.
  EXPECT_EQ(smallerEncoding(1000, 1000), SmartImageMetaMode::png);
  EXPECT_EQ(smallerEncoding(1000, 999), SmartImageMetaMode::jpg);
  EXPECT_EQ(smallerEncoding(999, 1000), SmartImageMetaMode::png);
  // A photo-like image is smaller as JPEG, a flat one as PNG.
  QImage noise(300, 300, QImage::Format_RGB32);
  QRandomGenerator random(3);
  for (int y = 0; y < 300; ++y) {
    // The mask sets the alpha byte to opaque. Random values in all three colours leave a lossless
    // encoder almost nothing to save, which is why JPEG wins here.
    for (int x = 0; x < 300; ++x) noise.setPixel(x, y, random.generate() | 0xff000000);
  }
  EXPECT_EQ(optimizeImage(SmartImage(noise), mode("strong")).mode, SmartImageMetaMode::jpg);
  QImage flat(300, 300, QImage::Format_RGB32);
  flat.fill(Qt::white);
  EXPECT_EQ(optimizeImage(SmartImage(flat), mode("strong")).mode, SmartImageMetaMode::png);
}

TEST(ImageOptimization, ATargetWithoutPixelsFallsBackAndKeepsTheImage) {
  SmartImage tiny(QImage(2, 2, QImage::Format_RGB32), QSizeF(2, 2));
  test::LogCapture log;
  SmartImage result = smartImageTransform(tiny, 10);  // 2 points at 10 dpi: no whole pixel
  EXPECT_TRUE(log.contains(kLogInfo, "Error getting the image"));
  EXPECT_TRUE(log.contains(kLogInfo, "Error getting the image Plan B"));
  EXPECT_EQ(result.bitmap().size(), QSize(2, 2));
}

TEST(ImageOptimization, RecognitionImageOfAnEditState) {
  SmartPDFPageMeta none;
  test::LogCapture log;
  // With neither an original image nor an original page there is nothing to recognise: no image
  // comes back, only the warning.
  EXPECT_FALSE(smartOCRImage(none));
  EXPECT_TRUE(log.contains(kLogWarning, "No matching original found!"));

  SmartPDFPageMeta fromImage;
  // 200 × 100 points at 144 dpi are 400 × 200 pixels. The quarter turn swaps the sides of both
  // sizes, to 200 × 400 pixels and 100 × 200 points, and the resolution stays.
  fromImage.originalImage = scan(QSizeF(200, 100), 144);
  fromImage.rotation = -90;
  std::optional<SmartImage> turned = smartOCRImage(fromImage);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->bitmap().size(), QSize(200, 400));
  EXPECT_EQ(turned->pointSize(), QSizeF(100, 200));

  std::shared_ptr<SmartPDFPage> page = SmartPDFPage::create();  // 612 x 792
  page->pdfPage().setRotation(90);
  SmartPDFPageMeta fromPage;
  fromPage.originalPage = page;
  fromPage.rotation = 90;
  std::optional<SmartImage> rendered = smartOCRImage(fromPage);
  ASSERT_TRUE(rendered);
  // Shown at 180 degrees: upright again, the 1024-point floor times 300 / 72 high.
  EXPECT_EQ(rendered->bitmap().height(), std::lround(smartOCRSide({612, 792})));
  // Counting just one of the two quarter turns would show the page as 792 × 612, wider than high.
  EXPECT_LT(rendered->bitmap().width(), rendered->bitmap().height());
  EXPECT_EQ(page->pdfPage().rotation(), 90);  // the shared page is left alone
}

TEST(ImageOptimization, RecognitionSideHasAFloor) {
  // The longer side counts, but at least 1024 points: 842 is raised to 1024, and 1024 × 300 / 72 =
  // 4266.67. The second case is above the floor: 1200 × 300 / 72 = 5000.
  EXPECT_NEAR(smartOCRSide({595, 842}), 4266.67, 0.01);
  EXPECT_DOUBLE_EQ(smartOCRSide({1200, 800}), 5000);
}

TEST(ImageOptimization, FittingPaper) {
  struct Case {
    QSizeF image;
    QSizeF expected;
  };
  // 210 × 297 mm are 595.28 × 841.89 points. For the first row the ratios are 0.50023 and 0.49993,
  // and the smaller one is taken so that both sides fit.
  const Case table[] = {
      {{1190, 1684}, {1190 * 0.499929, 1684 * 0.499929}},  // factor 0.49993, halved
      {{500, 700}, {500, 700}},                            // smaller than A4: itself
      {{597.7, 845.3}, {597.7, 845.3}},                    // 0.4 % larger: rounds to 100 %
      {{1684, 1190}, {1684 * 0.499929, 1190 * 0.499929}},  // landscape: the paper turned
  };
  for (const Case& c : table) {
    // The fit works on the size in points, so the square 10 × 10 bitmap need not match it.
    SmartImage image(QImage(10, 10, QImage::Format_RGB32), c.image);
    QSizeF fitted = imageFittingPaper(image, 210, 297).pointSize();
    // The tolerance is tight enough to tell the exact factor from one rounded to whole percent:
    // the first row gives about 594.92, while 1190 × 0.5 would be 595.
    EXPECT_NEAR(fitted.width(), c.expected.width(), 0.05) << c.image.width();
    EXPECT_NEAR(fitted.height(), c.expected.height(), 0.05) << c.image.width();
  }
  EXPECT_EQ(scaledSize({100, 50}, 72, 144), QSizeF(200, 100));
}

}  // namespace
}  // namespace qd
