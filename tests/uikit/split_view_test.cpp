/*
 * Checks how a two-pane split view computes its limits, lays out its panes, reacts to dragging and
 * resizing, and collapses its right pane. A fixture shows the view in a window, after which each
 * test sets limits by property, places the divider with setDividerPosition() and applies it with
 * adjustSubviews() or resizeSubviews(). The expected numbers share one rule: a visible divider
 * takes one pixel, so the pane sizes add up to the view's size less one. In stacked layouts the
 * left and right accessors stand for top and bottom.
 */
#include "uikit/vx_split_view.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "uikit/form_loading.h"
#include "uikit_test_support.h"

namespace qd {
namespace {

// A split view with its two panes, shown in a window of its own size.
struct SplitFixture {
  // Takes a view without a parent. The panes are created first, left before right, and the view is
  // then handed to the window, which deletes all three at the end.
  explicit SplitFixture(VXSplitView* view, int width = 1000, int height = 400) : split(view) {
    window.resize(width, height);
    left = new QWidget(split);
    right = new QWidget(split);
    split->setParent(&window);
    split->setGeometry(0, 0, width, height);
    // Hidden widgets get their resize events only when shown.
    window.show();
    // Only an EXPECT is possible here, since an ASSERT returns from its function and does not
    // compile in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Drags the divider, as the user does, from where it is to position.
  void drag(int position) {
    // The divider is looked up as the child in the first column right of the left pane: with a
    // left width of 500 that is x = 500, while the right pane starts at 501. Finding nothing, or
    // the left pane, stops the drag but not the calling test.
    QWidget* divider = split->childAt(left->width(), 10);
    ASSERT_NE(divider, nullptr);
    ASSERT_NE(divider, left);
    const QPoint grab = divider->mapFrom(split, QPoint(left->width(), 10));
    QTest::mousePress(divider, Qt::LeftButton, {}, grab);
    QTest::mouseMove(divider, divider->mapFrom(split, QPoint(position, 10)));
    // The target is mapped again instead of being reused, because the move has already shifted the
    // divider and with it the origin of its coordinates.
    QTest::mouseRelease(divider, Qt::LeftButton, {}, divider->mapFrom(split, QPoint(position, 10)));
  }

  QWidget window;
  VXSplitView* split;
  QWidget* left;
  QWidget* right;
};

// An unset limit is the width less the opposite limit of the other pane, or the full width if that
// one is unset too. With minleft 200 and minright 300 in 1000 pixels, maxLeft is 1000 - 300 = 700
// and maxRight 1000 - 200 = 800. A minleft of 1200 would give a maxRight of -200, which becomes 0.
// The keys are accepted in lower and in mixed case.
TEST(VXSplitViewLimits, UnsetLimitsFollowFromTheOtherPane) {
  struct Case {
    std::vector<std::pair<const char*, double>> keys;
    double minLeft, maxLeft, minRight, maxRight;
  } const cases[] = {
      {{}, 1000, 1000, 1000, 1000},
      {{{"minleft", 200}, {"minright", 300}}, 200, 700, 300, 800},
      {{{"maxLeft", 600}}, 1000, 600, 400, 1000},
      {{{"maxright", 250}, {"minLeft", -5}}, 0, 1000, 1000, 250},  // a negative limit counts as 0
      {{{"minleft", 1200}}, 1200, 1000, 1000, 0},                  // never below 0
  };
  for (const Case& c : cases) {
    SplitFixture fixture(new VXSplitView);
    for (const auto& [key, value] : c.keys) fixture.split->setProperty(key, value);
    EXPECT_DOUBLE_EQ(fixture.split->minLeft(), c.minLeft);
    EXPECT_DOUBLE_EQ(fixture.split->maxLeft(), c.maxLeft);
    EXPECT_DOUBLE_EQ(fixture.split->minRight(), c.minRight);
    EXPECT_DOUBLE_EQ(fixture.split->maxRight(), c.maxRight);
  }
}

TEST(VXSplitViewLayout, WithoutLimitsTheLeftPaneTakesAllButTheDivider) {
  SplitFixture fixture(new VXSplitView);
  fixture.left->setGeometry(0, 0, 300, 400);
  // With nothing set, minLeft() and maxLeft() are both 1000, so the 300 pixels given above don't
  // last. The divider is taken out of the left pane here: 999 + 1 + 0.
  fixture.split->resizeSubviews();
  EXPECT_EQ(fixture.left->geometry(), QRect(0, 0, 999, 400));
  EXPECT_EQ(fixture.right->geometry(), QRect(1000, 0, 0, 400));
}

TEST(VXSplitViewLayout, TheDividerMovesBetweenTheLimits) {
  SplitFixture fixture(new VXSplitView);
  fixture.split->setProperty("minleft", 200);
  fixture.split->setProperty("minright", 300);
  fixture.split->setDividerPosition(500);
  fixture.split->adjustSubviews();
  // Asserted because drag() grabs the divider at the left pane's current width.
  ASSERT_EQ(fixture.left->width(), 500);

  // 100 lies below minleft, so the divider stops at 200. The next drag, to 950, stops at 1000 -
  // 300 = 700.
  fixture.drag(100);
  EXPECT_EQ(fixture.left->width(), 200);
  EXPECT_EQ(fixture.right->x(), 201);
  fixture.drag(950);
  EXPECT_EQ(fixture.left->width(), 700);
  // The right pane keeps its minimum less the one-pixel divider.
  EXPECT_EQ(fixture.right->geometry(), QRect(701, 0, 299, 400));
  // A position within the limits is taken exactly, also when the divider comes back from a limit.
  fixture.drag(450);
  EXPECT_EQ(fixture.left->width(), 450);
}

// Each case starts with 600 + 1 + 399 in a width of 1000. Shrinking to 800 without fixRight would
// keep 600 and leave the right pane 199, so the left pane drops to 800 - 300 = 500 and the right
// one gets 299. With fixRight the right pane keeps 399 and the left one becomes 800 - 399 - 1 =
// 400.
TEST(VXSplitViewLayout, ResizingKeepsTheLeftPaneOrWithFixRightTheRightPane) {
  struct Case {
    bool fixRight;
    int newWidth;
    int left, right;
  } const cases[] = {
      {false, 1200, 600, 599},  // the right pane takes the new room
      {true, 1200, 800, 399},   // the right pane keeps its size
      {false, 800, 500, 299},   // the left pane gives way to the right pane's minimum
      {true, 800, 400, 399},
  };
  for (const Case& c : cases) {
    SplitFixture fixture(new VXSplitView);
    fixture.split->setProperty("minleft", 200);
    fixture.split->setProperty("minright", 300);
    // Passed as text to cover the YES and NO spelling; the stacked test below passes a real
    // boolean for fixBottom.
    fixture.split->setProperty("fixRight", c.fixRight ? "YES" : "NO");
    fixture.split->setDividerPosition(600);
    fixture.split->adjustSubviews();
    ASSERT_EQ(fixture.right->width(), 399);
    fixture.split->resize(c.newWidth, 400);
    EXPECT_EQ(fixture.left->width(), c.left) << c.fixRight << " " << c.newWidth;
    EXPECT_EQ(fixture.right->width(), c.right) << c.fixRight << " " << c.newWidth;
    EXPECT_EQ(fixture.right->x() + fixture.right->width(), c.newWidth);
  }
}

TEST(VXSplitViewLayout, StackedPanesUseTheTopAndBottomKeys) {
  SplitFixture fixture(new VXSplitView, 300, 600);
  fixture.split->setVertical(false);
  fixture.split->setProperty("mintop", 100);
  fixture.split->setProperty("minBottom", 250);
  fixture.split->setProperty("fixBottom", true);
  // The limits of stacked panes come from the height: 600 - 250 = 350, read through the same
  // accessor as a left pane's maximum.
  EXPECT_DOUBLE_EQ(fixture.split->maxLeft(), 350);
  fixture.split->setDividerPosition(400);
  fixture.split->resizeSubviews();
  // The top pane is clamped to 350, the bottom one to its minimum, which it keeps.
  EXPECT_EQ(fixture.left->geometry(), QRect(0, 0, 300, 349));
  EXPECT_EQ(fixture.right->geometry(), QRect(0, 350, 300, 250));
  // fixBottom gives the new 100 pixels to the top pane: 700 - 250 - 1 = 449. The bottom pane stays
  // at 250.
  fixture.split->resize(300, 700);
  EXPECT_EQ(fixture.left->height(), 449);
  EXPECT_EQ(fixture.right->height(), 250);
}

TEST(VXSplitViewLayout, AnotherNumberOfPanesIsReportedAndTolerated) {
  // Created before the form is finished so that it catches what is logged then. The count is read
  // after the resize too, so both steps together may report two messages and no more.
  testing::LogCapture assertions(2);
  QWidget window;
  auto* split = new VXSplitView;
  new QWidget(split);
  split->setParent(&window);
  finishFormLoad(&window);
  split->resize(500, 100);  // lays nothing out, and does not crash
  ASSERT_EQ(assertions.messages().size(), 2);
  EXPECT_TRUE(assertions.messages()[0].contains(QLatin1String("!!(self.subviews.count == 2)")));
  EXPECT_TRUE(
      assertions.messages()[1].startsWith(QLatin1String("We need exactly 2 subviews, not more not less")));
}

TEST(VXSplitViewCollapsable, TheToggleCollapsesAndRestoresTheRightPane) {
  SplitFixture fixture(new VXSplitViewCollapsable);
  auto* split = static_cast<VXSplitViewCollapsable*>(fixture.split);
  // The button and the group are stack objects with the fixture's window as parent. Being declared
  // after the fixture, they are destroyed first and leave the window's list of children before it
  // deletes the rest.
  QPushButton toggle(QStringLiteral("Toggle"), &fixture.window);
  toggle.setCheckable(true);
  toggle.setGeometry(0, 0, 60, 20);
  QWidget group(&fixture.window);
  split->setToggleButton(&toggle);
  split->setToggleGroupView(&group);
  // The button only asks; the split view's state sets the check mark.
  QObject::connect(&toggle, &QPushButton::clicked, split, [&] { split->doToggleCollapse(&toggle); });
  split->setProperty("minright", 300);
  split->setDividerPosition(400);
  split->adjustSubviews();
  toggle.raise();
  ASSERT_FALSE(split->isCollapsed());
  EXPECT_FALSE(group.isVisible());

  QTest::mouseClick(&toggle, Qt::LeftButton);
  EXPECT_TRUE(split->isCollapsed());
  // Collapsed, the left pane fills the full 1000 pixels: with the right pane hidden no room is
  // kept for the divider. The old position, 400, is remembered for the second click, which gives
  // 400 + 1 + 599 again.
  EXPECT_EQ(fixture.left->geometry(), QRect(0, 0, 1000, 400));
  EXPECT_FALSE(fixture.right->isVisible());
  EXPECT_TRUE(toggle.isChecked());
  EXPECT_TRUE(group.isVisible());
  EXPECT_DOUBLE_EQ(split->lastDividerPosition(), 400);

  QTest::mouseClick(&toggle, Qt::LeftButton);
  EXPECT_FALSE(split->isCollapsed());
  EXPECT_EQ(fixture.left->width(), 400);
  EXPECT_TRUE(fixture.right->isVisible());
  EXPECT_EQ(fixture.right->geometry(), QRect(401, 0, 599, 400));
  EXPECT_FALSE(toggle.isChecked());
  EXPECT_FALSE(group.isVisible());
}

TEST(VXSplitViewCollapsable, RestoringInANarrowerViewLeavesTheRightPaneItsMinimum) {
  SplitFixture fixture(new VXSplitViewCollapsable);
  auto* split = static_cast<VXSplitViewCollapsable*>(fixture.split);
  split->setProperty("minright", 300);
  split->setDividerPosition(700);
  split->adjustSubviews();
  split->doToggleCollapse(nullptr);
  ASSERT_TRUE(split->isCollapsed());
  // The remembered 700 would leave the right pane 99 of the 800 pixels. Restoring therefore stops
  // at 800 - 300 = 500, and the right pane gets its minimum less the divider, 299.
  split->resize(800, 400);
  EXPECT_EQ(fixture.left->width(), 800);  // still collapsed
  split->doToggleCollapse(nullptr);
  EXPECT_FALSE(split->isCollapsed());
  EXPECT_EQ(fixture.left->width(), 500);
  EXPECT_EQ(fixture.right->width(), 299);
}

TEST(VXSplitViewCollapsable, ANeverCollapsedViewRestoresToItsLimit) {
  SplitFixture fixture(new VXSplitViewCollapsable);
  auto* split = static_cast<VXSplitViewCollapsable*>(fixture.split);
  // Without limits the left pane is clamped to the whole width, which counts as collapsed.
  split->resizeSubviews();
  ASSERT_TRUE(split->isCollapsed());
  EXPECT_EQ(fixture.left->width(), 1000);
  // Set only after the view counts as collapsed. Toggling then has a limit to open to, 1000 - 250
  // = 750.
  split->setProperty("minright", 250);
  split->doToggleCollapse(nullptr);  // nothing remembered: the target is the width less minRight
  EXPECT_EQ(fixture.left->width(), 750);
}

}  // namespace
}  // namespace qd
