/*
 * Checks how an image relates its pixels to its size in points, how it encodes to PNG, JPEG and
 * JPEG 2000, and how it turns. Most tests start from one bitmap with a single red corner pixel, so
 * that a lost pixel or a turn in the wrong direction shows up as a changed position.
 */
#include "pdf/smart_image.h"

#include "test_pdfs.h"

#include <QImageWriter>

#include <gtest/gtest.h>

namespace qd {
namespace {

// 100 × 200 pixels, white with one red pixel in the top-left corner.
SmartImage markedImage(QSizeF points = {100, 200}) {
  QImage bitmap(100, 200, QImage::Format_ARGB32);
  bitmap.fill(Qt::white);
  bitmap.setPixel(0, 0, qRgb(255, 0, 0));
  return SmartImage(bitmap, points);
}

// Scans row by row for the exact red and gives (-1, -1) when there is none. The exact match works
// because turning copies pixels; a JPEG round trip could shift the colour.
QPoint redPixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 0, 0)) return {x, y};
    }
  }
  return {-1, -1};
}

TEST(SmartImage, ResolutionComesFromPixelsAndPoints) {
  // 2480 pixels on 595.28 points are 2480 × 72 / 595.28 = 299.96, rounded to 300. The height alone
  // would give about 248.
  EXPECT_EQ(SmartImage(QImage(2480, 10, QImage::Format_RGB32), QSizeF(595.28, 2.9)).smartDPI(), 300);
  // With no pixels, or with no size in points as in the next line, the answer is 72, one pixel a
  // point.
  EXPECT_EQ(SmartImage(QImage(), QSizeF(595, 842)).smartDPI(), 72);
  EXPECT_EQ(SmartImage(QImage(10, 10, QImage::Format_RGB32)).smartDPI(), 72);
}

TEST(SmartImage, PngKeepsEveryPixel) {
  SmartImage image = markedImage();
  std::optional<QByteArray> png = image.smartDataForPNG();
  ASSERT_TRUE(png);
  QImage decoded = QImage::fromData(*png, "PNG");
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), image.bitmap());
  EXPECT_FALSE(SmartImage().smartDataForPNG());
}

TEST(SmartImage, JpegQualityOutsideTheRangeWarnsAndStillEncodes) {
  SmartImage image = markedImage();
  for (double quality : {0.0, -1.0, 1.5}) {
    test::LogCapture log;
    std::optional<QByteArray> jpeg = image.smartDataForJPGRepresentation(quality);
    ASSERT_TRUE(jpeg) << quality;
    EXPECT_FALSE(QImage::fromData(*jpeg, "JPEG").isNull());
    EXPECT_TRUE(log.contains(kLogWarning, "Only values between >0 and <=1 allowed, received ")) << quality;
  }
  test::LogCapture log;
  ASSERT_TRUE(image.smartDataForJPGRepresentation(1));
  EXPECT_EQ(log.count(kLogWarning), 0);
}

TEST(SmartImage, JpegPutsTransparentAreasOnWhite) {
  QImage clear(20, 20, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  QImage decoded = QImage::fromData(SmartImage(clear).smartDataForJPGRepresentation(0.9).value(), "JPEG");
  // JPEG has no alpha, and a transparent pixel here has the colour bits of black. The margin below
  // 255 leaves room for lossy encoding.
  EXPECT_GT(qGray(decoded.pixel(10, 10)), 250);
}

TEST(SmartImage, Jpeg2000WithoutAnEncoderGivesNothingAndSaysSo) {
  if (QImageWriter::supportedImageFormats().contains("jp2")) GTEST_SKIP() << "a JPEG 2000 plugin is installed";
  test::LogCapture log;
  EXPECT_FALSE(markedImage().smartDataForJPG2000(0.5));
  EXPECT_TRUE(log.contains(kLogWarning, "JPEG 2000"));
}

TEST(SmartImage, RotationTurnsByQuarterTurnsClockwise) {
  // The angle is cut to whole quarter turns towards zero: 135 counts as 90 and -100 as -90, while
  // 450 is one full turn and 90. A turn by 90 takes (x, y) to (199 - y, x), so the corner lands on
  // (199, 0).
  struct Case {
    int degrees;
    QPoint red;  // where the top-left pixel ends up
    QSize size;
  } cases[] = {
      {90, {199, 0}, {200, 100}},  {-270, {199, 0}, {200, 100}}, {180, {99, 199}, {100, 200}},
      {-180, {99, 199}, {100, 200}}, {270, {0, 99}, {200, 100}},  {-90, {0, 99}, {200, 100}},
      {450, {199, 0}, {200, 100}}, {135, {199, 0}, {200, 100}},  {-100, {0, 99}, {200, 100}},
  };
  for (const Case& c : cases) {
    SmartImage turned = markedImage().smartImageWithRotation(c.degrees);
    EXPECT_EQ(turned.bitmap().size(), c.size) << c.degrees;
    EXPECT_EQ(redPixel(turned.bitmap()), c.red) << c.degrees;
  }
}

TEST(SmartImage, NoTurnOrNoBitmapGivesTheImageBack) {
  SmartImage image = markedImage();
  // 45 and -45 are less than a quarter turn and cut to none.
  for (int degrees : {0, 360, 45, -45, 720}) {
    SmartImage same = image.smartImageWithRotation(degrees);
    EXPECT_EQ(same.bitmap(), image.bitmap()) << degrees;
    EXPECT_EQ(same.pointSize(), image.pointSize()) << degrees;
  }
  // With no bitmap the width and height in points are not swapped either.
  SmartImage empty(QImage(), QSizeF(10, 20));
  EXPECT_EQ(empty.smartImageWithRotation(90).pointSize(), QSizeF(10, 20));
}

TEST(SmartImage, QuarterTurnKeepsTheResolution) {
  // A 300 dpi scan stays a 300 dpi scan: its page size must not grow by the turn.
  SmartImage scan = markedImage({24, 48});
  SmartImage turned = scan.smartImageWithRotation(90);
  // 100 pixels on 24 points are 300 dpi. After the turn 200 pixels lie on 48 points, again 300;
  // with the old width of 24 points it would be 600.
  EXPECT_EQ(turned.pointSize(), QSizeF(48, 24));
  EXPECT_EQ(turned.smartDPI(), 300);
}

}  // namespace
}  // namespace qd
