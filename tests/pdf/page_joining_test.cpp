/*
 * Tests inserting whole documents into a managed one and moving pages inside it. The fixture
 * starts with the pages one, two and three and an undo manager. The changes are checked through
 * the words on the pages, the count of content notifications, undo, and the rule that there is one
 * meta record per page. Sources marked as sidecar take another path: their pages are rebuilt from
 * the scans they contain, or inserted unchanged where no usable scan is found.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "page_manager_support.h"
#include "test_pdfs.h"

namespace qd {
namespace {

using namespace qd::test;

std::unique_ptr<SmartPDFDocument> document(const QByteArray& pdf) {
  std::unique_ptr<SmartPDFDocument> opened = SmartPDFDocument::fromData(pdf);
  EXPECT_TRUE(opened);
  return opened;
}

// A sidecar page: a scan of the given pixels, 8-bit gray, shown over an A4 page.
QByteArray scanPdf(int width, int height) {
  // One byte per pixel without padding, as 8-bit gray needs. The cast makes the product a
  // qsizetype; 2480 × 3508 are already 8,699,840 bytes before compression.
  QByteArray samples(static_cast<qsizetype>(width) * height, '\x80');
  return imagesPdf({streamObject("/Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
                                     QByteArray::number(height) +
                                     " /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode",
                                 flate(samples))});
}

TEST_F(PageManager, InsertingADocumentIsOneStepWithOneNotification) {
  std::unique_ptr<SmartPDFDocument> source = document(textPdf({{"S1"}, {"S2"}}));
  // Created after the fixture has loaded its pages, so only the insertion is counted: one
  // notification for two pages, not one for each.
  Counter changed(SmartPDFDocumentManagerGeneric::kContentChanged);
  std::vector<QString> ids = manager.insert(*source, 1);
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "S1", "S2", "two", "three"}));
  EXPECT_EQ(changed.count, 1);
  ASSERT_EQ(ids.size(), 2u);
  // The ids come back in page order, and the first one stands at the requested index.
  EXPECT_EQ(manager.index(ids[0]), 1);
  EXPECT_EQ(manager.index(ids[1]), 2);
  EXPECT_FALSE(manager.pagesMeta()[1].fresh);
  EXPECT_TRUE(manager.pagesMeta()[2].originalPageHasText);
  expectInvariant(manager);
  checkedBytes(manager);

  // A single undo takes out both pages, so the insertion is one step and cannot be left half
  // undone.
  undo->undo();
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "two", "three"}));
  expectInvariant(manager);
  undo->redo();
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "S1", "S2", "two", "three"}));
}

TEST_F(PageManager, InsertingADocumentAtTheEndAndOutOfRange) {
  std::unique_ptr<SmartPDFDocument> source = document(textPdf({{"S1"}}));
  EXPECT_EQ(manager.append(*source).size(), 1u);
  EXPECT_EQ(pageTexts(manager), QStringList({"one", "two", "three", "S1"}));

  std::unique_ptr<SmartPDFDocument> other = document(textPdf({{"S2"}}));
  Counter changed(SmartPDFDocumentManagerGeneric::kContentChanged);
  // There are four pages now, so 4 would still append and 5 is the first index refused. A refusal
  // must leave no trace: no ids, no notification, no undo step and the same page count.
  size_t steps = undo->undoCount();
  // The message goes to standard output and not to the log. The captured text is compared as a
  // whole, so other output from the insertion would fail the test too.
  testing::internal::CaptureStdout();
  std::vector<QString> ids = manager.insert(*other, 5);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Tried to insert a page out of index: 5\n");
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(changed.count, 0);
  EXPECT_EQ(undo->undoCount(), steps);
  EXPECT_EQ(manager.pdfDoc()->pageCount(), 4);
}

TEST_F(PageManager, SidecarPagesAreRebuiltFromTheirScans) {
  struct Case {
    const char* what;
    Value marker;
  };
  // The presence of the marker decides, not its value.
  const std::vector<Case> cases{{"true", Value(true)}, {"false counts too", Value(false)}};
  for (const Case& c : cases) {
    // Loading again takes away the page inserted by the case before, so that the count of 2 below
    // holds for both.
    ASSERT_TRUE(manager.load(textPdf({{"one"}})));
    std::unique_ptr<SmartPDFDocument> source = document(scanPdf(2480, 3508));
    source->userInfo()["sidecar"] = c.marker;
    std::vector<QString> ids = manager.insert(*source, 0);
    ASSERT_EQ(ids.size(), 1u) << c.what;
    ASSERT_EQ(manager.pdfDoc()->pageCount(), 2) << c.what;
    // 2480 × 0.24 = 595.2 and 3508 × 0.24 = 841.92, cut to whole points.
    EXPECT_EQ(manager.page(0)->pdfPage().mediaBox().size(), QSizeF(595, 841)) << c.what;
    std::optional<SmartPDFPageMeta> meta = manager.meta(ids[0]);
    ASSERT_TRUE(meta && meta->originalImage) << c.what;
    EXPECT_EQ(meta->originalImage->bitmap().size(), QSize(2480, 3508)) << c.what;
    // The bitmap keeps all pixels of the scan, while its size in points is that of the cut page,
    // so that image and page cover the same area.
    EXPECT_EQ(meta->originalImage->pointSize(), QSizeF(595, 841)) << c.what;
  }
}

TEST_F(PageManager, SidecarPagesWithoutUsableImagesAreInsertedAsThemselves) {
  std::unique_ptr<SmartPDFDocument> plain = document(textPdf({{"kept"}}));
  plain->userInfo()["sidecar"] = Value(true);
  test::LogCapture log;
  manager.insert(*plain, 0);  // no resources of its own
  EXPECT_EQ(wordsOf(manager.page(0)), "kept");

  // An image of two pixels gives no page of a positive size: the page itself goes in.
  std::unique_ptr<SmartPDFDocument> tiny = document(scanPdf(2, 2));
  // 2 × 0.24 = 0.48 is cut to 0 points, so no page can be built from this scan. The page keeps its
  // own 595 × 842 and gets no original image. The count of 5 is the fixture's three pages, the one
  // kept above and this one.
  tiny->userInfo()["sidecar"] = Value(true);
  std::vector<QString> ids = manager.insert(*tiny, 0);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(manager.pdfDoc()->pageCount(), 5);
  EXPECT_EQ(manager.index(ids[0]), 0);
  EXPECT_FALSE(manager.meta(ids[0])->originalImage);
  EXPECT_EQ(manager.page(0)->pdfPage().mediaBox().size(), QSizeF(595, 842));
  expectInvariant(manager);
}

TEST_F(PageManager, MovingPages) {
  struct Case {
    const char* what;
    std::vector<int64_t> positions;
    int64_t destination;
    QStringList expected;
  };
  // The destination counts positions as they are before the move. In the first row 3 means behind
  // the last page; once the two moved pages are taken out, one page is left and they land after
  // it. Repeated positions count once, and those outside the document are dropped.
  const std::vector<Case> cases{
      {"first two to the end", {0, 1}, 3, {"three", "one", "two"}},
      {"given order is kept", {1, 0}, 3, {"three", "two", "one"}},
      {"last to the front", {2}, 0, {"three", "one", "two"}},
      {"repeated position once", {0, 0}, 3, {"two", "three", "one"}},
      {"out of range ignored", {-1, 7, 0}, 3, {"two", "three", "one"}},
      {"none", {}, 1, {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(manager.load(textPdf({{"one"}, {"two"}, {"three"}})));
    Counter changed(SmartPDFDocumentManagerGeneric::kContentChanged);
    manager.movePages(c.positions, c.destination);
    EXPECT_EQ(pageTexts(manager), c.expected) << c.what;
    // This holds for the row without positions too: a move of nothing still notifies once.
    EXPECT_EQ(changed.count, 1) << c.what;
    expectInvariant(manager);
    undo->undo();
    EXPECT_EQ(pageTexts(manager), QStringList({"one", "two", "three"})) << c.what;
  }
}

TEST_F(PageManager, MovedImagePagesKeepTheirImage) {
  QImage bitmap(100, 50, QImage::Format_RGB32);
  bitmap.fill(Qt::red);
  // Appended behind the three text pages, so its position is 3. The id stays with the page through
  // the move, which is how its meta record is found again.
  QString id = manager.append(SmartImage(bitmap), SmartPDFPageMeta());
  manager.movePages({3}, 0);
  std::optional<SmartPDFPageMeta> moved = manager.meta(id);
  ASSERT_TRUE(moved && moved->originalImage);
  EXPECT_EQ(manager.index(id), 0);
  // The move must carry the record over as it was: the page still comes from an image and gains no
  // original page.
  EXPECT_FALSE(moved->originalPage);
}

}  // namespace
}  // namespace qd
