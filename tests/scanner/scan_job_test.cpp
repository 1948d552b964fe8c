// What the test backend's frame kinds become: every one a whole page of the set size.

#include "import/scanner/scan_job.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(ScanJobTest, EveryFrameKindGivesAWholePage) {
  const struct {
    const char* label;
    QList<QPair<QString, QString>> options;
    bool colour;
    int width = 314;  // 80 mm at 100 dpi
  } cases[] = {
      {"gray 8 bit", {{"mode", "Gray"}}, false},
      {"colour 16 bit", {{"mode", "Color"}, {"depth", "16"}}, true},
      {"colour in three passes", {{"mode", "Color"}, {"three-pass", "yes"}}, true},
      {"one bit", {{"mode", "Gray"}, {"depth", "1"}}, false},
      // Last: the backend keeps options between openings, and a hand scanner is wider.
      {"height unknown until the end", {{"mode", "Gray"}, {"depth", "8"}, {"hand-scanner", "yes"}}, false, 433},
  };
  for (const auto& c : cases) {
    ScanJob job({.device = QStringLiteral("test:0"), .source = QStringLiteral("flatbed"), .resolution = 100,
                 .options = c.options});
    std::vector<QImage> pages;
    const std::optional<ScanError> error = job.run([&](QImage page) { pages.push_back(std::move(page)); });
    ASSERT_FALSE(error) << c.label << ": " << error->message.toStdString();
    ASSERT_EQ(pages.size(), 1u) << c.label;
    EXPECT_EQ(pages.front().width(), c.width) << c.label;
    EXPECT_GT(pages.front().height(), 0) << c.label;
    EXPECT_EQ(pages.front().format() == QImage::Format_RGB888, c.colour) << c.label;
    EXPECT_NEAR(pages.front().dotsPerMeterX() * 0.0254, 100, 0.01) << c.label;
  }
}

}  // namespace
}  // namespace qd
