/*
 * Tests the PDF viewer widget by itself: layout, zoom, rendering, selection, search and drops,
 * with no document model behind it. Most tests show a generated PDF through the fixture, act on
 * the widget by calls or synthetic events, and compare geometry or state. Rendering finishes later
 * than the call that needs it, so pixels and cached bitmaps are examined only after
 * waitUntilSharp(). Display mode and automatic scaling live in the shared user defaults, which the
 * fixture clears around each of its tests. The bitmap cache is also tested without a viewer.
 */
#include <gtest/gtest.h>

#include "inspector/pdfview/page_transform.h"
#include "inspector/pdfview/vx_pdf_drop_target_view.h"
#include "inspector/pdfview/vx_pdf_view.h"
#include "library/window/vx_library_window.h"
#include "../pdf/test_pdfs.h"
#include "pdf_view_support.h"
#include "platform/kit/user_defaults.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtMath>

namespace qd {
namespace {

using test::SquarePage;

class PdfViewTest : public ::testing::Test {
 protected:
  // A new viewer reads these two settings, so a value left by another test would change its layout
  // and scale.
  void SetUp() override {
    UserDefaults::standard().remove(VXPDFView::kDisplayModeKey);
    UserDefaults::standard().remove(VXPDFView::kAutoScalesKey);
  }
  // Clears again afterwards, so that tests outside this fixture do not inherit the settings
  // either.
  void TearDown() override { SetUp(); }

  // A shown viewer of the bytes, 800 x 900.
  std::unique_ptr<VXPDFView> shown(const QByteArray& pdf) {
    auto view = std::make_unique<VXPDFView>();
    view->resize(800, 900);
    view->show();
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(view->setDocument(pdf));
    return view;
  }
  static QByteArray threePages() {
    return test::linesPdf({{QStringLiteral("Page 1")}, {QStringLiteral("Page 2")}, {QStringLiteral("Page 3")}});
  }
};

TEST_F(PdfViewTest, EachDisplayModeLaysOutItsPages) {
  struct Case {
    VXPDFView::DisplayMode mode;
    int turnTo;
    std::vector<int> visibleForOverlays;
  };
  // The continuous modes count all three pages as visible, the paged ones only the row turned to.
  // In two-up, pages 0 and 1 form the first row, so turning to page 2 shows it alone.
  const Case cases[] = {
      {VXPDFView::SinglePage, 1, {1}},
      {VXPDFView::SinglePageContinuous, 1, {0, 1, 2}},
      {VXPDFView::TwoUp, 2, {2}},
      {VXPDFView::TwoUpContinuous, 0, {0, 1, 2}},
  };
  std::unique_ptr<VXPDFView> view = shown(threePages());
  for (const Case& c : cases) {
    view->setDisplayMode(c.mode);
    view->goToPage(c.turnTo);
    std::vector<int> overlaid;
    for (int page = 0; page < 3; ++page) {
      if (view->isPageVisible(page)) overlaid.push_back(page);
    }
    EXPECT_EQ(overlaid, c.visibleForOverlays) << c.mode;
    EXPECT_TRUE(test::waitUntilSharp(*view)) << c.mode;
    // Two pages side by side share a row; single pages are alone in theirs.
    const QRectF first = view->viewportRectFromDisplayRect(0, QRectF(0, 0, 1, 1));
    const QRectF second = view->viewportRectFromDisplayRect(1, QRectF(0, 0, 1, 1));
    if (c.mode == VXPDFView::TwoUpContinuous) EXPECT_DOUBLE_EQ(first.top(), second.top());
    if (c.mode == VXPDFView::SinglePageContinuous) EXPECT_GT(second.top(), first.top());
    // A page that is not laid out maps to an empty rectangle; after turning to page 1 that is page
    // 0.
    if (c.mode == VXPDFView::SinglePage) {
      EXPECT_TRUE(first.isEmpty());
      EXPECT_FALSE(second.isEmpty());
    }
  }
}

TEST_F(PdfViewTest, SettingsAreStoredOnlyAfterConfiguration) {
  UserDefaults& defaults = UserDefaults::standard();
  // Must be stored before the viewer is constructed, as the constructor reads it. The 3 comes back
  // as TwoUpContinuous, and TwoUp is stored as 2 below.
  defaults.setValue(VXPDFView::kDisplayModeKey, Value(int64_t{3}));
  VXPDFView view;  // configures itself from the stored values, writing nothing back
  EXPECT_EQ(view.displayMode(), VXPDFView::TwoUpContinuous);
  EXPECT_TRUE(view.autoScales());
  // Automatic scaling is on without a stored value, and reading that default must not write it.
  EXPECT_FALSE(defaults.contains(VXPDFView::kAutoScalesKey));

  view.setDisplayMode(VXPDFView::TwoUp);
  // Choosing a scale by hand also ends automatic scaling, which is what puts false into the
  // defaults.
  view.setScaleFactor(2.0);
  EXPECT_EQ(defaults.intValue(VXPDFView::kDisplayModeKey), 2);
  EXPECT_EQ(defaults.value(VXPDFView::kAutoScalesKey), Value(false));
}

TEST_F(PdfViewTest, ZoomKeysAndActualSizeLeaveAutomaticScaling) {
  std::unique_ptr<VXPDFView> view = shown(threePages());
  const double fitted = view->scaleFactor();
  // The fit leaves 16 pixels of the viewport's width free beside a page 595 wide. A viewport of
  // 800 would give 784 / 595, about 1.318.
  EXPECT_NEAR(fitted, (view->viewport()->width() - 16) / 595.0, 0.01);
  ASSERT_TRUE(test::waitUntilSharp(*view));
  QTest::keyClick(view.get(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_FALSE(view->autoScales());
  // One step multiplies by 1.25 and the opposite key divides by it, so plus and minus cancel out.
  EXPECT_NEAR(view->scaleFactor(), fitted * 1.25, 1e-9);
  QTest::keyClick(view.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_NEAR(view->scaleFactor(), fitted, 1e-9);
  QTest::keyClick(view.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(view->scaleFactor(), 1.0);

  // Ctrl and the wheel zoom about the pointer: the content under it stays there (vertically;
  // pages narrower than the view stay centred).
  const QPointF pointer(200, 300);
  // Pointer plus scroll offset is the position within the whole scrolled content.
  const QPointF before = pointer + QPointF(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
  // An angle delta of 120 is one notch of a usual wheel, which zooms by one step, from 1.0 to
  // 1.25.
  QWheelEvent wheel(pointer, view->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view->viewport(), &wheel);
  EXPECT_DOUBLE_EQ(view->scaleFactor(), 1.25);
  const QPointF after = pointer + QPointF(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
  // With the scroll bar at 0, the content at y 300 moves to 375, so the bar has to go to 75 to
  // keep it under the pointer. Scroll bars hold whole pixels, hence the tolerance of 1.
  EXPECT_NEAR(after.y(), before.y() * 1.25, 1.0);
}

// Boxes of found content land on their ink whatever the page's rotation, crop box and media
// box origin: one transform serves overlays, selection and the hit test.
TEST_F(PdfViewTest, FoundBoxesMeetTheirInkOnTurnedAndCroppedPages) {
  const QRectF letter(0, 0, 400, 500);
  // The four rotations come first, then a crop box, then a media box away from the origin, and
  // last all three together with a square that is not square, so swapped sides would show.
  const std::vector<SquarePage> pages = {
      {letter, {}, 0, QRectF(60, 80, 40, 40)},
      {letter, {}, 90, QRectF(60, 80, 40, 40)},
      {letter, {}, 180, QRectF(60, 80, 40, 40)},
      {letter, {}, 270, QRectF(60, 80, 40, 40)},
      {letter, QRectF(50, 60, 300, 350), 0, QRectF(120, 150, 30, 30)},
      {QRectF(100, 200, 400, 500), {}, 0, QRectF(150, 260, 40, 40)},
      {QRectF(100, 200, 400, 500), QRectF(130, 230, 300, 400), 90, QRectF(160, 300, 30, 50)},
  };
  std::unique_ptr<VXPDFView> view = shown(test::squaresPdf(pages));
  view->setDisplayMode(VXPDFView::SinglePage);
  for (double zoom : {1.0, 1.4}) {
    view->setScaleFactor(zoom);
    for (int index = 0; index < static_cast<int>(pages.size()); ++index) {
      view->goToPage(index);
      // The wait uses the ratio of the grab below; bitmaps sharp at ratio 1 would be too coarse at
      // 2.
      ASSERT_TRUE(test::waitUntilSharp(*view, 2.0));
      const QImage image = test::grabViewport(*view, 2.0);
      // Rendered for the device pixels, not scaled up.
      PageBitmapKey rendered;
      ASSERT_NE(view->bitmapCache().standIn(index, &rendered), nullptr);
      // A page 400 wide at zoom 1.4 and ratio 2 needs 1120 pixels. The small deduction keeps a
      // floating-point excess from rounding that up to 1121.
      EXPECT_EQ(rendered.pixelWidth, qCeil(view->pageTransform(index).displayedSize().width() * zoom * 2 - 1e-6));
      // The square as found content describes it: y turned against the media box height.
      const SquarePage& page = pages[index];
      // For the first page y becomes 500 - 80 - 40 = 380. Only the height of the media box enters;
      // its origin is not subtracted, so the sixth page gives x 150 and y 500 - 260 - 40 = 200.
      const QRectF found(page.square.x(), page.mediaBox.height() - page.square.y() - page.square.height(),
                         page.square.width(), page.square.height());
      const QRectF expected =
          view->viewportRectFromDisplayRect(index, view->pageTransform(index).displayRectFromFoundBox(found));
      // Searching 8 pixels beyond the expected box lets a small shift show up as a difference in
      // the edges. A square far off leaves no ink here and fails the null check.
      const QRectF ink = test::inkBounds(image, expected.toAlignedRect().adjusted(-8, -8, 8, 8));
      SCOPED_TRACE(::testing::Message() << "page " << index << " zoom " << zoom);
      ASSERT_FALSE(ink.isNull());
      EXPECT_NEAR(ink.left(), expected.left(), 1.0);
      EXPECT_NEAR(ink.top(), expected.top(), 1.0);
      EXPECT_NEAR(ink.right(), expected.right(), 1.0);
      EXPECT_NEAR(ink.bottom(), expected.bottom(), 1.0);
      // And back: the middle of the ink is the middle of the square in page space.
      QPointF pagePoint;
      EXPECT_EQ(view->pageAndPoint(ink.center().toPoint(), false, &pagePoint), index);
      // The point was rounded to a whole screen pixel, and a pixel covers 1 / zoom page units, so
      // the tolerance shrinks as the zoom grows.
      EXPECT_NEAR(pagePoint.x(), page.square.center().x(), 1.5 / zoom);
      EXPECT_NEAR(pagePoint.y(), page.square.center().y(), 1.5 / zoom);
    }
  }
}

TEST_F(PdfViewTest, AtHighZoomOnlyThePartAroundTheViewportIsRendered) {
  std::unique_ptr<VXPDFView> view = shown(threePages());
  view->setScaleFactor(8.0);
  ASSERT_TRUE(test::waitUntilSharp(*view));
  PageBitmapKey rendered;
  ASSERT_NE(view->bitmapCache().standIn(view->visiblePages().front(), &rendered), nullptr);
  // The key holds the width of the whole page at this scale, 595 * 8 = 4760, even though only a
  // part of it was rendered.
  EXPECT_EQ(rendered.pixelWidth, qCeil(595 * 8.0 - 1e-6));
  EXPECT_LT(rendered.part.width(), rendered.pixelWidth);
  // Moves the viewport into the page's pixels: the scroll offset less the margin of 8 before the
  // page, half of the 16 that the fit leaves free.
  EXPECT_TRUE(rendered.part.contains(QRect(QPoint(0, 0), view->viewport()->size()).translated(
      view->horizontalScrollBar()->value() - 8, view->verticalScrollBar()->value() - 8)));
}

TEST(PdfViewCacheTest, LeastRecentlyUsedBitmapsGoFirstPastTheCap) {
  const QImage image(100, 100, QImage::Format_ARGB32);  // 40 000 bytes
  // Two images take 80 000 bytes and fit; a third would make 120 000 and forces one out.
  PageBitmapCache cache(100000);
  cache.insert({0, 100, image.rect()}, image);
  cache.insert({1, 100, image.rect()}, image);
  // The lookup counts as a use, which leaves page 1 as the oldest entry when page 2 comes in.
  ASSERT_NE(cache.covering(0, 100, QRect(10, 10, 5, 5), nullptr), nullptr);  // 0 is used now
  cache.insert({2, 100, image.rect()}, image);
  EXPECT_EQ(cache.bytes(), 80000);
  EXPECT_NE(cache.covering(0, 100, image.rect(), nullptr), nullptr);
  EXPECT_EQ(cache.covering(1, 100, image.rect(), nullptr), nullptr);
  // One pixel wider than the stored part, and a partial match does not count.
  EXPECT_EQ(cache.covering(2, 100, QRect(0, 0, 101, 1), nullptr), nullptr);  // not covered
  // The peak never reached 120 000, so room is made before the new bitmap is counted.
  EXPECT_EQ(cache.peakBytes(), 80000);
  // A bitmap bigger than the cap stays until the next one.
  const QImage big(200, 200, QImage::Format_ARGB32);
  cache.insert({3, 200, big.rect()}, big);
  // 200 x 200 x 4 bytes for the big one alone, so both earlier bitmaps are gone.
  EXPECT_EQ(cache.bytes(), 160000);
  EXPECT_EQ(cache.covering(0, 100, image.rect(), nullptr), nullptr);
}

TEST_F(PdfViewTest, TransformTurnsFoundBoxesClockwise) {
  struct Case {
    int rotation;
    QRectF expected;
  };
  // A 10 x 20 box at the unrotated top-left corner of a 100 x 200 page.
  const Case cases[] = {{0, QRectF(0, 0, 10, 20)},
                        {90, QRectF(180, 0, 20, 10)},
                        {180, QRectF(90, 180, 10, 20)},
                        {270, QRectF(0, 90, 20, 10)}};
  for (const Case& c : cases) {
    const PageTransform transform(QRectF(0, 0, 100, 200), QRectF(0, 0, 100, 200), c.rotation);
    EXPECT_EQ(transform.displayRectFromFoundBox(QRectF(0, 0, 10, 20)), c.expected) << c.rotation;
  }
}

TEST_F(PdfViewTest, DraggingOverALineCopiesItsText) {
  std::unique_ptr<VXPDFView> view =
      shown(test::linesPdf({{QStringLiteral("Invoice 4711 dated today"), QStringLiteral("Second line")}}));
  const std::vector<PdfWord>& words = view->words(0);
  // Words 0 to 3 make up the first line; index 3 is "today", where the drag ends.
  ASSERT_GE(words.size(), 4u);
  const QRectF first = view->viewportRectFromDisplayRect(0, words[0].displayBounds);
  const QRectF last = view->viewportRectFromDisplayRect(0, words[3].displayBounds);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, first.center().toPoint());
  // A move presses no button itself, so the event's button is NoButton while the left one is
  // passed as held, which marks it as a drag.
  QMouseEvent move(QEvent::MouseMove, last.center(), view->viewport()->mapToGlobal(last.center()), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &move);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, last.center().toPoint());
  QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Invoice 4711 dated today"));

  // A double click replaces the dragged selection with the one word under it.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first.center().toPoint());
  EXPECT_EQ(view->selectionString(), QStringLiteral("Invoice"));
}

TEST_F(PdfViewTest, SearchTextIsHighlightedOnEveryPageIgnoringCase) {
  auto view = std::make_unique<VXPDFView>();
  // Set before the document, so loading it already highlights the matches and no extra call is
  // needed.
  view->setSearchTextSource([] { return QStringLiteral("rechnung"); });
  view->setDocument(test::linesPdf({{QStringLiteral("Rechnung 1")}, {QStringLiteral("Zweite RECHNUNG")},
                                    {QStringLiteral("Teilrechnung")}}));
  std::vector<int> pages;
  for (const VXPDFView::Highlight& highlight : view->highlightedSelections()) pages.push_back(highlight.page);
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2}));
  // Part of a word: the box covers the matched characters only.
  const PdfWord& word = view->words(2)[0];
  // The match in "Teilrechnung" starts after "Teil", so its box begins to the right of the word's.
  EXPECT_GT(view->highlightedSelections()[2].displayRect.left(), word.displayBounds.left());

  view->setSearchTextSource([] { return QString(); });
  // With the document already loaded, a new source takes effect through this call; an empty text
  // clears the highlights.
  view->handleSearchString();
  EXPECT_TRUE(view->highlightedSelections().empty());
}

TEST_F(PdfViewTest, UnreadableBytesShowAShortTextInsteadOfPages) {
  int exitCode = -1;
  // qpdf writes the result to standard output for the final "-". The file needs the user password
  // to open, so it is a valid PDF that still cannot be shown.
  const QByteArray encrypted =
      test::runOnPdf(threePages(), QStringLiteral("qpdf"),
                     {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
                      QStringLiteral("--"), QStringLiteral("{}"), QStringLiteral("-")},
                     &exitCode);
  ASSERT_EQ(exitCode, 0);
  const std::pair<QByteArray, QString> cases[] = {
      {"%PDF-1.4 nothing else", QStringLiteral("This PDF cannot be read.")},
      {encrypted, QStringLiteral("This PDF is locked with a password.")},
  };
  for (const auto& [bytes, text] : cases) {
    VXPDFView view;
    EXPECT_FALSE(view.setDocument(bytes));
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_EQ(view.emptyText(), text);
    view.resize(300, 300);
    // Painting must also work with no pages at all.
    EXPECT_FALSE(view.grab().isNull());
  }
}

TEST_F(PdfViewTest, ShownInALibraryWindowTheViewTakesItsActions) {
  VXLibraryWindow window;
  // As a child of the window the view is found as the target for its actions, with no registration
  // in the test.
  auto* view = new VXPDFView(&window);
  window.show();
  EXPECT_EQ(window.supplementalTargetForAction("doPDFPageRotateLeft", nullptr), view);
  EXPECT_EQ(window.supplementalTargetForAction("doCreateNote", nullptr), view);
  view->setParent(nullptr);  // taken out of the window
  EXPECT_EQ(window.supplementalTargetForAction("doPDFPageRotateLeft", nullptr), nullptr);
  // Without a parent the view no longer belongs to the window, so the test has to delete it.
  delete view;
}

TEST_F(PdfViewTest, DropAreaHandsFileDropsToItsDelegate) {
  VXPDFDropTargetView area;
  int handed = 0;
  // Returning true reports the drop as handled, and the counter shows how often the delegate was
  // asked.
  area.setDelegate([&handed](const QMimeData&) { return ++handed > 0; });
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/scan.pdf"))});
  QMimeData text;
  text.setText(QStringLiteral("no file"));
  for (QMimeData* data : {&files, &text}) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &enter);
    EXPECT_EQ(enter.isAccepted(), data == &files);
    // The source offers copying and linking, and the area picks the link.
    if (data == &files) EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
  }
  QDropEvent drop(QPointF(5, 5), Qt::LinkAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&area, &drop);
  // Exactly one call: entering the area decides by the data alone, and only the drop reaches the
  // delegate.
  EXPECT_EQ(handed, 1);
  EXPECT_TRUE(drop.isAccepted());
}

}  // namespace
}  // namespace qd
