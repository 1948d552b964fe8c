/*
 * Builds a small window with a table on the left and a side pane on the right of a split view,
 * saves a picture of it and checks the pane sizes. The panes and their limits are set up first,
 * then the split view joins the window, gets its size and has its divider placed, so the layout is
 * settled before the window is shown.
 */
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include "uikit/flat_button.h"
#include "uikit/vx_label.h"
#include "uikit/vx_split_view.h"
#include "uikit/vx_table_view.h"
#include "test_files.h"

namespace qd {
namespace {

// A document list beside a collapsible side pane, as a person would look at it.
TEST(KitScreenshot, TableBesideACollapsiblePane) {
  QWidget window;
  window.resize(640, 320);
  // Has no owner until setParent() below hands it to the window, which then deletes it together
  // with both panes.
  auto* split = new VXSplitViewCollapsable;
  QStandardItemModel model(6, 3);
  model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Amount")});
  const char* const names[] = {"Office supplies", "Train ticket", "Hosting", "Lunch", "Phone", "Books"};
  for (int row = 0; row < 6; ++row) {
    model.setItem(row, 0, new QStandardItem(QString::fromUtf8(names[row])));
    model.setItem(row, 1, new QStandardItem(QStringLiteral("2025-03-%1").arg(row + 10)));
    auto* amount = new QStandardItem(QString::number(11.1 * (row + 1) * (row + 7), 'f', 2));
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.setItem(row, 2, amount);
  }
  auto* table = new VXTableView(split);
  // The table does not take ownership of the model, which stays a local of the test.
  table->setModel(&model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* side = new QWidget(split);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->addWidget(new VXLabel(QStringLiteral("Inspector"), side));
  auto* toggle = new FlatButton(side);
  toggle->setMinimumSize(120, 28);
  toggle->setTitle(QStringLiteral("Collapse"));
  toggle->setButtonColor(QColor(0xee, 0xee, 0xf2));
  toggle->setTextColor(Qt::darkGray);
  sideLayout->addWidget(toggle);
  sideLayout->addStretch();
  split->setProperty("minleft", 300);
  split->setProperty("minright", 180);
  split->setParent(&window);
  split->setGeometry(window.rect());
  // Both limits allow this position: the left pane gets 420 of at least 300, and the right one 640
  // - 420 - 1 = 219 of at least 180, starting at x = 421 after a divider 1 wide.
  split->setDividerPosition(420);
  split->adjustSubviews();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  table->selectRow(2);
  QTest::qWait(150);  // the button's first fade
  EXPECT_TRUE(window.grab().save(testing::artifactPath(QStringLiteral("split_table.png"))));
  EXPECT_EQ(table->width(), 420);
  EXPECT_EQ(side->geometry(), QRect(421, 0, 219, 320));
}

}  // namespace
}  // namespace qd
