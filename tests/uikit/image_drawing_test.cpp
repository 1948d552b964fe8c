/*
 * Tests the helpers that turn colours into cache keys, fit images into rectangles, tint and fade
 * them, and stretch them in three slices. The geometry is checked as plain rectangles first, then
 * drawn on small canvases where a few pixels on either side of an edge show that the drawing
 * follows it. Tinting ties the parts together: a named image is stored in a shared cache under its
 * colour key and size, while an unnamed one is made anew on each call.
 */
#include "uikit/image_drawing.h"

#include <gtest/gtest.h>

#include "uikit/color_key.h"
#include "uikit/sf_color_image_cache.h"

namespace qd {
namespace {

// The key lists red, green, blue and alpha as two hex digits each. A red of 0.5 is 0.5 × 255 =
// 127.5, cut to 127 and written 7f. An invalid colour shares its key with the transparent one.
TEST(ColorKey, ComponentsAreTruncatedNotRounded) {
  struct Case {
    QColor colour;
    const char* key;
  } const cases[] = {
      {QColor(Qt::white), "#ffffffff"},
      {QColor::fromRgbF(0.5f, 0, 1, 1), "#7f00ffff"},
      {QColor(Qt::transparent), "#00000000"},
      {QColor(), "#00000000"},
      {QColor::fromHsv(0, 255, 255), "#ff0000ff"},  // converted to RGB first
  };
  for (const Case& c : cases) EXPECT_EQ(colorKey(c.colour), QLatin1String(c.key)) << c.key;
}

TEST(ProportionalDrawing, TheImageKeepsItsProportionsCentred) {
  struct Case {
    QSizeF image;
    QRectF rect;
    bool scaleUp;
    QRectF drawn;
  } const cases[] = {
      {{100, 50}, {0, 0, 40, 40}, false, {0, 10, 40, 20}},
      {{10, 10}, {0, 0, 100, 100}, false, {45, 45, 10, 10}},
      {{10, 10}, {0, 0, 100, 100}, true, {0, 0, 100, 100}},
      {{30, 10}, {5, 5, 10, 10}, false, {5, 8, 10, 4}},  // 3.33 high, widened to whole pixels
      {{0, 10}, {0, 0, 10, 10}, false, {}},
  };
  for (const Case& c : cases) {
    // The 30 × 10 image shrinks to a third, 10 × 3.33, and centring puts it between y = 8.33 and
    // 11.67. Moving both edges outwards to whole pixels gives 8 to 12, hence a height of 4.
    EXPECT_EQ(proportionalRect(c.image, c.rect, c.scaleUp), c.drawn)
        << c.image.width() << "x" << c.image.height();
  }
}

QImage dot(int size, const QColor& colour) {
  // An opaque square in the middle of a transparent one.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // For a size of 16 this covers 4 to 11 in both directions, so (8, 8) is opaque and (1, 1)
  // transparent.
  painter.fillRect(size / 4, size / 4, size / 2, size / 2, colour);
  return image;
}

TEST(ProportionalDrawing, DrawsTheImageIntoItsRectangle) {
  QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QImage wide(100, 50, QImage::Format_ARGB32_Premultiplied);
  wide.fill(Qt::blue);
  QPainter painter(&canvas);
  // The image shrinks to 40 × 20 and covers rows 10 to 29, which leaves rows 5 and 35 in the
  // canvas colour.
  drawProportionalInRect(painter, wide, QRectF(0, 0, 40, 40));
  painter.end();
  EXPECT_EQ(canvas.pixelColor(20, 5), QColor(Qt::white));
  EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::blue));
  EXPECT_EQ(canvas.pixelColor(20, 35), QColor(Qt::white));
}

TEST(ImageTint, TheColourFillsWhereTheImageIsOpaque) {
  const QImage tinted = imageWithColor(dot(16, Qt::red), Qt::blue, QString());
  EXPECT_EQ(tinted.size(), QSize(16, 16));
  EXPECT_EQ(tinted.pixelColor(8, 8), QColor(Qt::blue));
  EXPECT_EQ(tinted.pixelColor(1, 1).alpha(), 0);
}

TEST(ImageTint, NamedImagesAreCachedPerColourAndSize) {
  SFColorImageCache& cache = SFColorImageCache::sharedCache();
  // The cache is shared by the whole process, so the counts below hold only while no other test
  // uses this name.
  const QString name = QStringLiteral("tint-test-icon");
  const QImage small = dot(16, Qt::black);
  const QImage firstBlue = imageWithColor(small, Qt::blue, name);
  const QImage secondBlue = imageWithColor(small, Qt::blue, name);
  EXPECT_EQ(firstBlue.cacheKey(), secondBlue.cacheKey());  // the very same image
  imageWithColor(small, Qt::green, name);
  EXPECT_EQ(cache.tintCount(name), 2);
  imageWithColor(dot(32, Qt::black), Qt::blue, name);
  // The three entries are blue at 16, green at 16 and blue at 32.
  EXPECT_EQ(cache.tintCount(name), 3);
  EXPECT_TRUE(cache.image(name, QStringLiteral("#0000ffff-{16, 16}")));

  const QImage unnamed = imageWithColor(small, Qt::blue, QString());
  EXPECT_NE(unnamed.cacheKey(), imageWithColor(small, Qt::blue, QString()).cacheKey());
  EXPECT_EQ(cache.tintCount(QString()), 0);
}

TEST(ImageAlpha, TheImageIsDrawnAtTheGivenOpacity) {
  QImage opaque(4, 4, QImage::Format_ARGB32_Premultiplied);
  opaque.fill(Qt::red);
  const QImage faded = imageWithAlpha(opaque, 0.5);
  EXPECT_EQ(faded.size(), opaque.size());
  // Eight bits cannot hold exactly 0.5: the nearest alphas are 127 / 255 = 0.498 and 128 / 255 =
  // 0.502, hence the tolerance.
  EXPECT_NEAR(faded.pixelColor(1, 1).alphaF(), 0.5, 0.01);
  EXPECT_EQ(faded.pixelColor(1, 1).red(), 255);
}

TEST(ThreeSlice, CapsAndRepeatedMiddleCoverTheRectangle) {
  // Image 30 wide with caps of 10: a middle of 10, drawn 3 times and a rest of 5 into 55 - 20.
  const std::vector<ImageSlice> parts = threeSliceParts({30, 8}, {100, 0, 55, 20}, 10);
  const std::vector<ImageSlice> expected{
      {{0, 0, 10, 8}, {100, 0, 10, 20}},  {{10, 0, 10, 8}, {110, 0, 10, 20}},
      {{10, 0, 10, 8}, {120, 0, 10, 20}}, {{10, 0, 10, 8}, {130, 0, 10, 20}},
      {{10, 0, 5, 8}, {140, 0, 5, 20}},   {{20, 0, 10, 8}, {145, 0, 10, 20}},
  };
  // Stopping on a different count keeps the loop from indexing past the end of the expected parts.
  // The rest of 5 is expected as a crop of the source, not a squeezed copy, while heights stretch
  // from 8 to 20.
  ASSERT_EQ(parts.size(), expected.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].source, expected[i].source) << i;
    EXPECT_EQ(parts[i].target, expected[i].target) << i;
  }
}

TEST(ThreeSlice, AnImageWithoutMiddleDrawsOnlyItsCaps) {
  // Regression: a middle of width 0 made the number of copies infinite.
  EXPECT_EQ(threeSliceParts({24, 8}, {0, 0, 100, 20}, 12).size(), 2u);
  // Here the caps together are wider than the image, so the middle is 10 - 24 = -14; a check for
  // exactly 0 would not be enough.
  EXPECT_EQ(threeSliceParts({10, 8}, {0, 0, 100, 20}, 12).size(), 2u);
  QImage canvas(100, 20, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QImage image(24, 8, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&canvas);
  drawTiledInRect(painter, image, QRectF(0, 0, 100, 20));
  painter.end();
  EXPECT_EQ(canvas.pixelColor(5, 10), QColor(Qt::black));
  EXPECT_EQ(canvas.pixelColor(50, 10), QColor(Qt::white));
  EXPECT_EQ(canvas.pixelColor(95, 10), QColor(Qt::black));
}

}  // namespace
}  // namespace qd
