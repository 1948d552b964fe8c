/*
 * Checks layout on two levels. Some tests build a PrintPage by hand, pass it with columns and
 * values to the layout functions and compare exact positions and heights. The others give sections
 * to document_, fetch its view and let events run until the document reports completion, then read
 * the pages from the view. A recording section and a recording delegate log the hooks as they are
 * called, so their order and number can be compared as well as the geometry.
 */
#include <gtest/gtest.h>

#include <QScrollArea>

#include "export/printkit/print_document.h"
#include "export/printkit/print_document_view.h"
#include "export/printkit/print_layout.h"
#include "print_kit_test_support.h"

namespace qd::testing {
namespace {

// Answers the hooks it is told to and records the calls.
class RecordingSection : public PrintDocumentSection {
 public:
  // Left empty, pages get no heading row. Once set, it is the answer for whatever page index is
  // asked, so the heading repeats from page to page.
  std::optional<PrintValues> headers;
  bool breakBefore = false;
  std::vector<QString> calls;
  int rejected = 0;
  int finished = 0;

  std::optional<PrintValues> headersForPageIndex(PrintDocument&, int) override { return headers; }
  // The call is logged whatever the answer, so the list also shows before which rows the question
  // was put.
  bool shouldInsertPageBreakBeforeValues(PrintDocument&, const PrintValues&, const PrintPage&) override {
    calls.push_back("breakBefore");
    return breakBefore;
  }
  // Runs inside the hook, so a test can act in the middle of a rendering, such as cancelling it at
  // a given page index.
  std::function<void(PrintPage&)> onPage;
  void didAddPageView(PrintDocument&, PrintPage& page) override {
    calls.push_back("didAddPage");
    if (onPage) onPage(page);
  }
  void willAddRowView(PrintDocument&, PrintRow&) override { calls.push_back("willAddRow"); }
  void didAddRowView(PrintDocument&, PrintRow&) override { calls.push_back("didAddRow"); }
  void didRejectRowView(PrintDocument&, PrintRow&) override {
    calls.push_back("reject");
    ++rejected;
  }
  void didFinishRenderingPages(PrintDocument&, const std::vector<PrintPage*>&) override { ++finished; }
};

// Logs both calls into one list, which lets a test compare their order and not just their number.
class Delegate : public PrintDocumentDelegate {
 public:
  std::vector<QString> calls;
  void didAddSection(PrintDocument&, PrintDocumentSection&) override { calls.push_back("section"); }
  void didFinishRenderingPages(PrintDocument&, const std::vector<PrintPage*>&) override { calls.push_back("finished"); }
};

class PrintKitLayout : public PinnedA4 {
 protected:
  // Drives a rendering to its end and returns the view's pages. Pages are made while events run,
  // so their number means nothing before the wait. If the wait fails, the test is marked as failed
  // but the pages made so far are still returned.
  std::vector<PrintPage*> render(std::vector<PrintSectionPtr> sections) {
    document_.setSections(std::move(sections));
    PrintDocumentView* view = document_.documentView();
    EXPECT_TRUE(runUntil([&] { return document_.completed(); }));
    return view->pages();
  }
  // Makes a page that belongs to no document, for calling the layout functions directly. The
  // height stays 842 whatever the width.
  PrintPage pageOf(double width, const PrintMargins& margins) {
    PrintPage page;
    page.frame = QRectF(0, 0, width, 842);
    page.margins = margins;
    return page;
  }
  // Declared before document_, which receives its address. Members are destroyed in reverse order,
  // so the delegate outlives the document.
  Delegate delegate_;
  PrintDocument document_{&delegate_};
};

TEST_F(PrintKitLayout, FlexibleColumnsShareWhatTheFixedOnesLeave) {
  // The margins leave 595 - 20 - 20 = 555 points. The fixed columns take 140, and the other 415
  // are split into two widths of 207.5.
  const PrintPage page = pageOf(595, PrintMargins::all(20));
  const PrintColumns columns = setupColumns(
      page, {PrintColumn::make("a", 70), PrintColumn::make("b", 70), PrintColumn::make("c"), PrintColumn::make("d")});
  ASSERT_EQ(columns.size(), 4u);
  const double widths[] = {70, 70, 207.5, 207.5};
  // The last column would start at 140 + 207.5 = 347.5, but positions drop the fraction while
  // widths keep it.
  const double xs[] = {0, 70, 140, 347};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(columns[i]->width, widths[i]) << i;
    EXPECT_DOUBLE_EQ(columns[i]->x, xs[i]) << i;
  }
  // A fixed width above the 555 available is not cut down: the flexible column gets the remainder
  // of 555 - 600, a negative width.
  const PrintColumns crowded = setupColumns(page, {PrintColumn::make("a", 600), PrintColumn::make("b")});
  EXPECT_LT(crowded[1]->width, 0);
}

TEST_F(PrintKitLayout, RowsAreAtLeastTenPointsAndHaveNoCellsForMissingValuesOrNarrowColumns) {
  PrintPage page = pageOf(595, PrintMargins::all(20));
  // With 5 points on both sides, the column of 100 has 90 left for its content and the column of
  // 20 has just 10, which is too little for a cell.
  auto margins = std::make_shared<PrintMargins>(PrintMargins::all(5));
  const PrintColumns columns = setupColumns(page, {PrintColumn::make("a", 100, margins), PrintColumn::make("narrow", 20, margins),
                                                   PrintColumn::make("gone", 100, margins)});
  // A null value is given explicitly here, and it counts as missing just like a key that is
  // absent.
  const PrintRow row = rowForValues(document_, page, {{"a", "text"}, {"narrow", "x"}, {"gone", QVariant::fromValue(nullptr)}},
                                    columns, false);
  ASSERT_EQ(row.cells.size(), 1u);
  EXPECT_EQ(row.cells[0].identifier, "a");
  // Cell positions are relative to the row, so 5 is the column's margin alone. The row's own x of
  // 20 carries the page margin.
  EXPECT_EQ(row.cells[0].frame.x(), 5);
  EXPECT_EQ(row.cells[0].frame.width(), 90);
  EXPECT_GE(row.frame.height(), 10);
  // Heights are whole points, so the rows stacked below start at whole positions too.
  EXPECT_EQ(row.frame.height(), std::ceil(row.frame.height()));
  EXPECT_EQ(row.frame.x(), 20);
  EXPECT_EQ(row.frame.width(), 555);
  const PrintRow empty = rowForValues(document_, page, {}, columns, false);
  EXPECT_TRUE(empty.cells.empty());
  EXPECT_EQ(empty.frame.height(), 10);
  // Wrapped text grows the row; one empty line is still one line.
  QString longText;
  for (int i = 0; i < 80; ++i) longText += "word ";
  const PrintRow tall = rowForValues(document_, page, {{"a", longText}}, columns, false);
  EXPECT_GT(tall.frame.height(), 40);
  const PrintRow blank = rowForValues(document_, page, {{"a", ""}}, columns, false);
  ASSERT_EQ(blank.cells.size(), 1u);
  EXPECT_GT(blank.cells[0].frame.height(), 5);
  // The rectangle spans the full column width of 100 and the full row height, margins included,
  // unlike the cell frame with its inner width of 90.
  EXPECT_EQ(tall.rectForColumnIdentifier("a"), QRectF(0, 0, 100, tall.frame.height()));
  EXPECT_TRUE(tall.rectForColumnIdentifier("none").isNull());
}

// In a heading row a string is taken as a finished title, while a number such as 7 still goes
// through the transformer. In a data row the string is transformed as well.
TEST_F(PrintKitLayout, HeaderTextsPassUntransformedOtherHeaderValuesAreTransformed) {
  const PrintPage page = pageOf(595, PrintMargins::all(20));
  PrintColumnPtr column = PrintColumn::make("a", 200, std::make_shared<PrintMargins>(PrintMargins::all(2)));
  column->setValueTransformer([](const QVariant& value) { return QVariant(QStringLiteral("<%1>").arg(value.toString())); });
  const PrintColumns columns = setupColumns(page, {column});
  EXPECT_EQ(rowForValues(document_, page, {{"a", "Title"}}, columns, true).cells[0].text, "Title");
  EXPECT_EQ(rowForValues(document_, page, {{"a", 7}}, columns, true).cells[0].text, "<7>");
  EXPECT_EQ(rowForValues(document_, page, {{"a", "Title"}}, columns, false).cells[0].text, "<Title>");
}

TEST_F(PrintKitLayout, ImagesAreScaledToTheInnerWidth) {
  const PrintPage page = pageOf(595, PrintMargins::all(20));
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The inner width is 110 - 5 - 5 = 100, so the 200 by 100 image is halved to 100 by 50. The row
  // adds the margins above and below: 5 + 50 + 5 = 60.
  const PrintColumns columns = setupColumns(page, {PrintColumn::make("i", 110, std::make_shared<PrintMargins>(PrintMargins::all(5)))});
  const PrintRow row = rowForValues(document_, page, {{"i", image}}, columns, false);
  ASSERT_EQ(row.cells.size(), 1u);
  EXPECT_EQ(row.cells[0].frame, QRectF(5, 5, 100, 50));
  EXPECT_EQ(row.frame.height(), 60);
}

TEST_F(PrintKitLayout, PagesTakeAHeaderEachAndRowsUpToTheBottomMargin) {
  auto section = std::make_shared<RecordingSection>();
  section->headers = PrintValues{{"v", "Heading"}};
  section->setColumns({PrintColumn::make("v")});
  // Enough rows to need more than one page, which the loop below relies on to see a heading
  // repeated.
  section->values = textRows(200);
  const std::vector<PrintPage*> pages = render({section});
  ASSERT_GT(pages.size(), 1u);
  int dataRows = 0;
  for (PrintPage* page : pages) {
    ASSERT_FALSE(page->rows.empty());
    EXPECT_TRUE(page->rows.front().isHeader);
    EXPECT_EQ(page->rows.front().cells[0].text, "Heading");
    EXPECT_EQ(page->rows.front().frame.y(), 20);
    for (const PrintRow& row : page->rows) EXPECT_LE(row.frame.bottom(), 842 - 20);
    // Starts at 1 to skip the heading. The counter runs on across pages, so a row lost or doubled
    // at a page change would shift the texts that follow.
    for (size_t i = 1; i < page->rows.size(); ++i) {
      EXPECT_EQ(page->rows[i].cells[0].text, QStringLiteral("row %1").arg(dataRows++));
      EXPECT_EQ(page->rows[i].frame.y(), page->rows[i - 1].frame.bottom());
    }
  }
  EXPECT_EQ(dataRows, 200);
  EXPECT_EQ(section->pages.size(), pages.size());
  // The hooks of one row come in order, the page's once it is full.
  const std::vector<QString> start(section->calls.begin(), section->calls.begin() + 5);
  // The first pair belongs to the heading and the second to the first data row. No break question
  // comes before either of them; it is first put ahead of the second data row.
  EXPECT_EQ(start, (std::vector<QString>{"willAddRow", "didAddRow", "willAddRow", "didAddRow", "breakBefore"}));
  EXPECT_EQ(section->finished, 1);
  EXPECT_EQ(delegate_.calls, (std::vector<QString>{"section", "finished"}));
}

// The break question is not put for the first data row of a page. Without that exception, a
// section that keeps answering yes would never place a row. Four rows therefore give four pages,
// with a heading and one row on each.
TEST_F(PrintKitLayout, AlwaysBreakingStillPlacesOneDataRowAPage) {
  auto section = std::make_shared<RecordingSection>();
  section->breakBefore = true;
  section->headers = PrintValues{{"v", "H"}};
  section->setColumns({PrintColumn::make("v")});
  section->values = textRows(4);
  const std::vector<PrintPage*> pages = render({section});
  ASSERT_EQ(pages.size(), 4u);
  for (PrintPage* page : pages) EXPECT_EQ(page->rows.size(), 2u);
}

// A row fitting an empty page but not under the heading is placed rather than starting
// every next page again.
TEST_F(PrintKitLayout, ARowTallerThanTheSpaceUnderTheHeaderEndsOnItsOwnPage) {
  auto section = std::make_shared<RecordingSection>();
  section->headers = PrintValues{{"v", "H"}};
  // With margins of 20 above and below, 60 points remain for rows, and the heading takes part of
  // them.
  section->pageSize = QSizeF(300, 100);
  section->setColumns({PrintColumn::make("v")});
  QString text;
  for (int i = 0; i < 4; ++i) text += QStringLiteral("line %1\n").arg(i);
  section->values = {PrintValues{{"v", "short"}}, PrintValues{{"v", text.trimmed()}}, PrintValues{{"v", "after"}}};
  const std::vector<PrintPage*> pages = render({section});
  // The heading with "short", the heading with the four lines, and the heading with "after" make
  // up the three pages.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1]->rows.size(), 2u);
  EXPECT_EQ(pages[1]->rows[1].cells[0].text, text.trimmed());
  EXPECT_EQ(pages[2]->rows[1].cells[0].text, "after");
  EXPECT_EQ(section->rejected, 0);
}

TEST_F(PrintKitLayout, ARowTallerThanThePageIsRejectedAndTheNextGoesOn) {
  auto section = std::make_shared<RecordingSection>();
  section->pageSize = QSizeF(300, 100);
  section->setColumns({PrintColumn::make("v")});
  QString text;
  // Thirty lines cannot fit even on an empty page of this height, so moving the row to a new page
  // would not help.
  for (int i = 0; i < 30; ++i) text += QStringLiteral("line %1\n").arg(i);
  section->values = {PrintValues{{"v", "first"}}, PrintValues{{"v", text}}, PrintValues{{"v", "next"}}};
  const std::vector<PrintPage*> pages = render({section});
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0]->rows.size(), 2u);
  EXPECT_EQ(pages[0]->rows[1].cells[0].text, "next");
  // The index is the position in the section's values. The rejected row keeps its number 1, so the
  // row after it has 2 although it is second on the page.
  EXPECT_EQ(pages[0]->rows[1].index, 2);
  EXPECT_EQ(section->rejected, 1);
}

TEST_F(PrintKitLayout, EmptySectionsMakeNoPageAndNoSectionsCompleteAtOnce) {
  auto empty = std::make_shared<RecordingSection>();
  EXPECT_TRUE(render({empty}).empty());
  EXPECT_EQ(delegate_.calls, (std::vector<QString>{"section", "finished"}));
  EXPECT_TRUE(render({}).empty());
  // With no pages, the view's height is a single gap of 20.
  EXPECT_EQ(document_.documentView()->height(), 20);
  EXPECT_FALSE(document_.hasPages());
}

// Refreshes come at pages 1 to 5, then whenever 25 more have followed the first, at 26 and 51, and
// finally at 60, the last page.
TEST_F(PrintKitLayout, ThePreviewIsResizedAfterTheFirstFivePagesEvery25thAndAtTheEnd) {
  auto section = std::make_shared<RecordingSection>();
  section->breakBefore = true;
  section->setColumns({PrintColumn::make("v")});
  section->values = textRows(60);
  document_.setSections({section});
  PrintDocumentView* view = document_.documentView();
  std::vector<int> refreshed;
  // Connected after the view is fetched but before events run. The first page is made later, in
  // the event loop, so its signal is still caught.
  QObject::connect(view, &PrintDocumentView::frameRefreshed, [&](int pages) { refreshed.push_back(pages); });
  ASSERT_TRUE(runUntil([&] { return document_.completed(); }));
  EXPECT_EQ(refreshed, (std::vector<int>{1, 2, 3, 4, 5, 26, 51, 60}));
  const PrintPage& last = *view->pages().back();
  EXPECT_EQ(view->height(), static_cast<int>(last.frame.bottom() + 20));
  EXPECT_EQ(view->width(), 595 + 40);
  // Page frames lie in the view's coordinates: a gap of 20, the first page of 842 and another gap
  // put the second page at 882.
  EXPECT_EQ(view->pages()[1]->frame.y(), 20 + 842 + 20);
}

TEST_F(PrintKitLayout, CancellingKeepsThePagesAndNeverCompletes) {
  auto section = std::make_shared<RecordingSection>();
  section->breakBefore = true;
  section->setColumns({PrintColumn::make("v")});
  section->values = textRows(30);
  section->onPage = [&](PrintPage& page) {
    // Index 2 is the third page. It has already been added when the hook runs, which is why three
    // pages remain.
    if (page.index == 2) document_.cancel();
  };
  document_.setSections({section});
  PrintDocumentView* view = document_.documentView();
  // Completion never comes after a cancel, so waiting for it would be no use. A fixed number of
  // event rounds gives a rendering that wrongly went on the chance to show itself.
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(view->pages().size(), 3u);
  // The same section is rendered again below, and the hook would cancel that rendering at its
  // third page too.
  section->onPage = nullptr;
  EXPECT_FALSE(document_.completed());
  EXPECT_EQ(section->finished, 0);
  // A new rendering of the same document works.
  document_.setSections({section});
  document_.documentView();
  EXPECT_TRUE(runUntil([&] { return document_.completed(); }));
  // Thirty and not 33: the section's pages from the cancelled rendering are replaced, not added
  // to.
  EXPECT_EQ(section->pages.size(), 30u);
}

TEST_F(PrintKitLayout, TheScrollViewShowsTheDocumentCentred) {
  auto section = std::make_shared<RecordingSection>();
  section->setColumns({PrintColumn::make("v")});
  section->values = textRows(3);
  document_.setSections({section});
  // A QScrollArea owns the widget set on it. Being local, it takes the view with it at the end of
  // the test, before the fixture destroys document_.
  QScrollArea area;
  document_.addToScrollView(&area);
  EXPECT_EQ(area.widget(), document_.documentView());
  EXPECT_EQ(area.alignment(), Qt::AlignCenter);
  EXPECT_TRUE(runUntil([&] { return document_.completed(); }));
}

}  // namespace
}  // namespace qd::testing
