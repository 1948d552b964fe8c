/*
 * Checks the view helpers on plain widgets: frame setters, packing in a column or row, fitting to
 * a size, autoresizing, searches of the widget tree and its printed form. Each test builds its own
 * widgets on the stack, and Qt's parent ownership frees the children with them. Only the
 * autoresizing test shows a widget; the others set and read geometry directly. addChild makes
 * children of a known size, so that the expected frames can be worked out by hand.
 */
#include "uikit/view_geometry.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>

#include "uikit/autoresizing.h"
#include "uikit/view_alpha.h"
#include "uikit/vx_view.h"

namespace qd {
namespace {

// Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11. Sizes use the ceiling, so
// even 7.01 becomes 8 and content is not cut off. Moving an edge or the centre keeps the size:
// setRight 100 gives x = 100 - 30 = 70, and setCenterX 50.4 gives 50.4 - 15 = 35.4, rounded to 35.
TEST(ViewFrame, SettersRoundPositionsToTheNearestAndSizesUp) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> set;
    QRect frame;  // from (10, 20, 30, 40)
  } const cases[] = {
      {"setLeft 10.5", [](QWidget* w) { view::setLeft(w, 10.5); }, QRect(11, 20, 30, 40)},
      {"setLeft -10.5", [](QWidget* w) { view::setLeft(w, -10.5); }, QRect(-11, 20, 30, 40)},
      {"setY 4.4", [](QWidget* w) { view::setY(w, 4.4); }, QRect(10, 4, 30, 40)},
      {"setRight 100", [](QWidget* w) { view::setRight(w, 100); }, QRect(70, 20, 30, 40)},
      {"setWidth 10.2", [](QWidget* w) { view::setWidth(w, 10.2); }, QRect(10, 20, 11, 40)},
      {"setHeight 7.01", [](QWidget* w) { view::setHeight(w, 7.01); }, QRect(10, 20, 30, 8)},
      {"setSize 5.5 x 6",
       [](QWidget* w) {
         view::setSize(w, {5.5, 6});
       },
       QRect(10, 20, 6, 6)},
      {"setOrigin",
       [](QWidget* w) {
         view::setOrigin(w, {1, 2});
       },
       QRect(1, 2, 30, 40)},
      {"setCenter",
       [](QWidget* w) {
         view::setCenter(w, {50, 50});
       },
       QRect(35, 30, 30, 40)},
      {"setCenterX 50.4", [](QWidget* w) { view::setCenterX(w, 50.4); }, QRect(35, 20, 30, 40)},
      {"setCenterY 0", [](QWidget* w) { view::setCenterY(w, 0); }, QRect(10, -20, 30, 40)},
  };
  for (const Case& c : cases) {
    // A new parent and child per case, so that no setter starts from the frame an earlier one
    // left.
    QWidget parent;
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 20, 30, 40);
    c.set(child);
    EXPECT_EQ(child->geometry(), c.frame) << c.name;
  }
  QWidget probe;
  probe.setGeometry(10, 20, 30, 40);
  // The right edge is x + width, 10 + 30 = 40, one more than QRect::right(), which names the last
  // pixel inside.
  EXPECT_EQ(view::right(&probe), 40);
  EXPECT_EQ(view::center(&probe), QPointF(25, 40));
}

// The packed columns and rows are not shown, so none of their children is visible in Qt's sense.
// Only the explicit hide() marks a child as one to skip.
QWidget* addChild(QWidget* parent, int width, int height, bool hidden = false) {
  auto* child = new QWidget(parent);
  child->setGeometry(0, 0, width, height);
  if (hidden) child->hide();
  return child;
}

TEST(ViewPacking, VerticalStacksVisibleChildrenFromTheTop) {
  QWidget column;
  column.setGeometry(0, 0, 100, 10);
  QWidget* first = addChild(&column, 100, 20);
  // Its height of 500 would stand out in the sum; a hidden child adds neither its height nor a
  // gap.
  addChild(&column, 100, 500, true);
  QWidget* second = addChild(&column, 100, 30);
  // bottom 4 is the space above the first child, top 6 the space below the last.
  EXPECT_EQ(view::packVertically(&column, 5, 6, 4), 4 + 20 + 5 + 30 + 6);
  EXPECT_EQ(first->y(), 4);
  EXPECT_EQ(second->y(), 4 + 20 + 5);
}

TEST(ViewPacking, AllChildrenHiddenGivesHeightZero) {
  QWidget column;
  // Starts at height 80, so the zero below can only come from the packing.
  column.setGeometry(0, 0, 100, 80);
  addChild(&column, 10, 10, true);
  EXPECT_EQ(view::packVertically(&column), 0);
  EXPECT_EQ(column.height(), 0);
}

TEST(ViewPacking, HorizontalLinesChildrenUpAndReturnsTheEndWithTheGap) {
  QWidget row;
  QWidget* first = addChild(&row, 10, 5);
  QWidget* second = addChild(&row, 20, 5);
  // The returned end, 38, includes a gap after the last child, while the row's width, 35, stops at
  // that child's edge. Code that places something after the row can start at the returned value.
  EXPECT_EQ(view::packHorizontally(&row, 3, 2), 2 + 10 + 3 + 20 + 3);
  EXPECT_EQ(first->x(), 2);
  EXPECT_EQ(second->x(), 15);
  EXPECT_EQ(row.width(), 2 + 10 + 3 + 20);
}

TEST(ViewSizing, AspectFitShrinksButNeverGrowsAndFitInSizeScalesByHeightThenWidth) {
  QWidget view;
  view.resize(200, 100);
  // The scale is the smaller of 100/200 and 100/100, so 200 x 100 becomes 100 x 50. For 400 x 400
  // the scale would be above 1, and the size stays.
  view::setSizeWithAspectFit(&view, {100, 100});
  EXPECT_EQ(view.size(), QSize(100, 50));
  view::setSizeWithAspectFit(&view, {400, 400});
  EXPECT_EQ(view.size(), QSize(100, 50));

  view.resize(100, 200);
  // Fitting the height first gives 50 x 100, still wider than 30; scaling by 30/50 then gives 30 x
  // 60.
  view::fitInSize(&view, {30, 100});
  EXPECT_EQ(view.size(), QSize(30, 60));
}

TEST(ViewSizing, SizeToFitKeepsTheEdgesTheMaskDoesNotFree) {
  QWidget parent;
  auto* label = new QLabel(QStringLiteral("A rather long text"), &parent);
  label->setGeometry(100, 100, 10, 10);
  const QSize preferred = label->sizeHint();
  // No mask is set yet, so this is the default. The right edge is 100 + 10 = 110, and x is counted
  // back from it by the preferred width.
  view::sizeToFitRespectingAutoresizingMask(label);
  EXPECT_EQ(label->geometry(), QRect(QPoint(110 - preferred.width(), 100), preferred));  // right and top stay

  label->setGeometry(100, 100, 10, 10);
  // In the mask the y axis points up: kMaxYMargin frees the space above the label, so its bottom
  // edge at 110 is the one that stays.
  setAutoresizingMask(label, kMaxXMargin | kMaxYMargin);
  view::sizeToFitRespectingAutoresizingMask(label);
  EXPECT_EQ(label->geometry(),
            QRect(QPoint(100, 110 - preferred.height()), preferred));  // left and bottom stay
}

TEST(ViewAutoresizing, FlexiblePartsShareTheChangeInProportion) {
  VXView parent;
  parent.resize(100, 100);
  // Shown before the resize, because Qt holds back the resize event of a hidden widget until it is
  // shown, and the children would still have their old frames when compared.
  parent.show();
  QWidget* stretched = addChild(&parent, 100, 100);
  view::setStretch(stretched, true);
  QWidget* pinnedRight = addChild(&parent, 10, 10);
  pinnedRight->move(80, 0);
  setAutoresizingMask(pinnedRight, kMinXMargin);  // the left margin takes the change
  QWidget* shared = addChild(&parent, 40, 10);
  shared->move(20, 0);
  // Left margin, width and right margin are 20, 40 and 40 of the 100. The extra 100 is split in
  // that ratio, so they become 40, 80 and 80.
  setAutoresizingMask(shared, kMinXMargin | kWidthSizable | kMaxXMargin);
  // Without a mask the child keeps its place and size.
  QWidget* fixed = addChild(&parent, 10, 10);

  parent.resize(200, 150);
  EXPECT_EQ(stretched->geometry(), QRect(0, 0, 200, 150));
  EXPECT_EQ(pinnedRight->geometry(), QRect(180, 0, 10, 10));
  EXPECT_EQ(shared->geometry(), QRect(40, 0, 80, 10));
  EXPECT_EQ(fixed->geometry(), QRect(0, 0, 10, 10));
}

TEST(ViewTree, SearchesGoDepthFirstInChildOrder) {
  QWidget root;
  auto* branch = new QWidget(&root);
  auto* deep = new QPushButton(branch);
  auto* shallowLater = new QPushButton(&root);
  // The button inside the branch wins although the other is nearer to the root, because the branch
  // is the earlier child and is searched to its end first.
  EXPECT_EQ(view::descendantOrSelfWithClass<QPushButton>(&root), deep);
  EXPECT_EQ(view::descendantOrSelfWithClass<QLabel>(&root), nullptr);
  EXPECT_EQ(view::ancestorOrSelfWithClass<QWidget>(deep), deep);
  EXPECT_EQ(view::ancestorOrSelfWithClass<QPushButton>(shallowLater), shallowLater);
  auto* host = new VXView(&root);
  auto* inside = new QLabel(host);
  EXPECT_EQ(view::ancestorOrSelfWithClass<VXView>(inside), host);
  // The name is the one the meta-object reports, so it needs the namespace.
  EXPECT_EQ(view::findSubViewByClassName(&root, QStringLiteral("qd::VXView")), host);
  EXPECT_EQ(view::findSubViewByClassName(&root, QStringLiteral("QLabel")), inside);
}

TEST(ViewTree, RemoveAllSubviewsEmptiesTheView) {
  QWidget root;
  addChild(&root, 1, 1);
  addChild(&root, 1, 1);
  view::removeAllSubviews(&root);
  // findChildren looks at all depths, so no widget may stay parented below the root.
  EXPECT_TRUE(root.findChildren<QWidget*>().isEmpty());
}

TEST(ViewTree, DumpMarksHiddenAndTransparentViews) {
  QWidget root;
  root.setGeometry(0, 0, 50, 40);
  QWidget* hidden = addChild(&root, 10, 10, true);
  hidden->move(1, 2);
  auto* faded = new QLabel(&root);
  faded->setGeometry(0, 0, 5, 5);
  setAlphaValue(faded, 0);
  QString dump;
  view::dumpView(&root, 0, dump);
  // The number in brackets is the depth. The two stars stand for either reason, hide() for the
  // first child and an alpha of zero for the second.
  EXPECT_EQ(dump, QStringLiteral("[ 0] QWidget {{0, 0}, {50, 40}}\n"
                                 "**[ 1] QWidget {{1, 2}, {10, 10}}\n"
                                 "**[ 1] QLabel {{0, 0}, {5, 5}}\n"));
  // This listing has class names only, with one tab per level after the prefix and no marks.
  EXPECT_EQ(view::showSubviews(&root, QStringLiteral(">")),
            QStringLiteral(">QWidget\n>\tQWidget\n>\tQLabel\n"));
}

}  // namespace
}  // namespace qd
