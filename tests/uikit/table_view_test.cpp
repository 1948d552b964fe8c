/*
 * Checks the table view's column menu in the header, its moves of the selection, the font of its
 * cells and the context menu it gets from a delegate. Most tests use a fixture with a search field
 * and a table over a small model, and send real events to the viewports, where Qt's scroll areas
 * receive them. The header menu stays open while the test goes on, but the delegate's menu holds
 * up the sending call until it is closed, so that test closes it from a timer.
 */
#include "uikit/vx_table_view.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "uikit/responder_chain.h"
#include "uikit/vx_menu_delegate.h"
#include "uikit_test_support.h"

namespace qd {
namespace {

// A shown window with a search field above a table of rows × 3 columns.
struct TableFixture {
  // Only the first column gets items, holding the row number; the other two have nothing but their
  // header texts. The table belongs to the window, the model to the fixture.
  explicit TableFixture(int rows) : model(rows, 3) {
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Date")});
    for (int row = 0; row < rows; ++row) model.setItem(row, 0, new QStandardItem(QString::number(row)));
    auto* layout = new QVBoxLayout(&window);
    search = new QLineEdit(&window);
    table = new VXTableView(&window);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setModel(&model);
    layout->addWidget(search);
    layout->addWidget(table);
    window.resize(400, 300);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void selectRow(int row) {
    // A negative row stands for no selection, matching the -1 in the test cases.
    if (row < 0) return table->clearSelection();
    table->selectRow(row);
  }

  QWidget window;
  QStandardItemModel model;
  QLineEdit* search;
  VXTableView* table;
};

// One entry per menu item in menu order, which is also the column order, so position 2 tells
// whether column 2 is shown.
QVector<bool> checkStates(const QMenu* menu) {
  QVector<bool> states;
  for (const QAction* item : menu->actions()) states << item->isChecked();
  return states;
}

TEST(VXTableView, TheHeaderMenuListsEveryColumnAndTogglesIt) {
  testing::useTestStringTable();
  TableFixture fixture(2);
  // Hidden before the menu opens, so that its check marks must come from the table's current
  // state.
  fixture.table->setColumnHidden(2, true);
  QHeaderView* header = fixture.table->horizontalHeader();
  const QPoint at(10, 5);
  // The event needs the position twice, relative to the header's viewport and on the screen, where
  // the menu is placed.
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
  QApplication::sendEvent(header->viewport(), &click);
  QMenu* menu = fixture.table->headerMenu();
  ASSERT_TRUE(menu->isVisible());
  QStringList titles;
  for (const QAction* item : menu->actions()) titles << item->text();
  // "Date" has no translation and keeps its text.
  EXPECT_EQ(titles,
            QStringList({QStringLiteral("Bezeichnung"), QStringLiteral("Betrag"), QStringLiteral("Date")}));
  EXPECT_EQ(checkStates(menu), QVector<bool>({true, true, false}));

  menu->actions()[2]->trigger();
  EXPECT_FALSE(fixture.table->isColumnHidden(2));
  menu->actions()[0]->trigger();
  EXPECT_TRUE(fixture.table->isColumnHidden(0));
  // Asks for the refresh directly, without opening the menu again. Column 2 was shown and column 0
  // hidden by the two triggers, which gives false, true, true.
  fixture.table->menuNeedsUpdate(menu);
  EXPECT_EQ(checkStates(menu), QVector<bool>({false, true, true}));
  menu->close();
}

TEST(VXTableView, TheHeaderMenuFollowsTheModelsColumns) {
  TableFixture fixture(1);
  // Nothing asks for an update here: the menu has to pick up the inserted column and its later
  // title from the model by itself.
  fixture.model.insertColumn(3);
  fixture.model.setHeaderData(3, Qt::Horizontal, QStringLiteral("Tags"));
  ASSERT_EQ(fixture.table->headerMenu()->actions().size(), 4);
  EXPECT_EQ(fixture.table->headerMenu()->actions()[3]->text(), QStringLiteral("Tags"));
}

// Without a selection both directions go to row 0. At the first and last row the selection stays
// where it is instead of wrapping round, and an empty table remains without one.
TEST(VXTableView, MovingTheSelectionStopsAtTheEnds) {
  struct Case {
    int rows;
    int selected;  // -1: none
    bool up;
    int expected;  // -1: none
  } const cases[] = {
      {3, -1, true, 0}, {3, -1, false, 0}, {3, 0, true, 0}, {3, 2, false, 2},
      {3, 1, true, 0},  {3, 1, false, 2},  {0, -1, true, -1}, {0, -1, false, -1},
  };
  for (const Case& c : cases) {
    TableFixture fixture(c.rows);
    fixture.selectRow(c.selected);
    if (c.up) {
      fixture.table->doMoveUp(nullptr);
    } else {
      fixture.table->doMoveDown(nullptr);
    }
    EXPECT_EQ(fixture.table->selectedRow(), c.expected) << c.rows << " " << c.selected << " " << c.up;
    // A move replaces the selection: one row is selected afterwards, or none in an empty table.
    EXPECT_EQ(fixture.table->selectionModel()->selectedRows().size(), c.expected < 0 ? 0 : 1);
  }
}

TEST(VXTableView, ArrowKeysOfTheSearchFieldMoveTheSelectionAndCommitTheField) {
  TableFixture fixture(5);
  // As the library window does: the search field keeps the keyboard, the table follows.
  class ArrowKeys : public QObject {
   public:
    explicit ArrowKeys(VXTableView* table) : table_(table) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return false;
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
      sendAction(key == Qt::Key_Up ? "doMoveUp" : "doMoveDown", nullptr, table_);
      // Returning true keeps the arrow key from the line edit; other keys return false and are
      // typed as usual.
      return true;
    }

   private:
    VXTableView* table_;
  } arrows(fixture.table);
  // The filter object is destroyed before the fixture, and Qt drops a destroyed filter, so the
  // field is not left with a dangling one.
  fixture.search->installEventFilter(&arrows);
  fixture.search->setFocus();
  // From row 2, two steps down and one up end at row 3.
  fixture.selectRow(2);
  QTest::keyClick(fixture.search, Qt::Key_Down);
  QTest::keyClick(fixture.search, Qt::Key_Down);
  QTest::keyClick(fixture.search, Qt::Key_Up);
  EXPECT_EQ(fixture.table->selectedRow(), 3);
  EXPECT_EQ(fixture.window.focusWidget(), nullptr);  // the field's editing was committed
}

TEST(VXTableView, DataCellsDrawDigitsOfOneWidth) {
  // The subclass only makes a protected method callable, so that the font prepared for a cell can
  // be read without painting.
  class Probe : public VXTableView {
   public:
    using VXTableView::initViewItemOption;
  } table;
  QStyleOptionViewItem option;
  table.initViewItemOption(&option);
  const QFontMetricsF metrics(option.font);
  for (char digit = '1'; digit <= '9'; ++digit)
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(QLatin1Char('0')));
  // Applying the function to a font that already has digits of equal width must change nothing, so
  // it can be called repeatedly.
  EXPECT_EQ(tabularDigitsFont(option.font), option.font);
}

// Hands out whatever menu the test sets, without owning it, and remembers who asked and which menu
// was closed.
class RecordingDelegate : public VXMenuDelegate {
 public:
  QMenu* menuForView(QWidget* view, QContextMenuEvent*) override {
    asked = view;
    return menu;
  }
  void didCloseMenu(QMenu* closed, QContextMenuEvent*) override { closedMenu = closed; }

  QMenu* menu = nullptr;
  QWidget* asked = nullptr;
  QMenu* closedMenu = nullptr;
};

TEST(VXTableView, TheMenuDelegateSuppliesTheContextMenu) {
  TableFixture fixture(2);
  RecordingDelegate delegate;
  QMenu rowMenu;
  rowMenu.addAction(QStringLiteral("Open"));
  delegate.menu = &rowMenu;
  fixture.table->setMenuDelegate(&delegate);
  bool shown = false;
  // The context menu runs its own event loop, so sendEvent() below returns only after the menu has
  // closed. The timer fires inside that loop, notes that the menu is visible and closes it;
  // without it the test would wait forever.
  QTimer::singleShot(0, &rowMenu, [&] {
    shown = rowMenu.isVisible();
    rowMenu.close();
  });
  QWidget* viewport = fixture.table->viewport();
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 10), viewport->mapToGlobal(QPoint(20, 10)));
  QApplication::sendEvent(viewport, &click);
  EXPECT_TRUE(shown);
  // The delegate is given the table itself, although the event went to its viewport.
  EXPECT_EQ(delegate.asked, fixture.table);
  EXPECT_EQ(delegate.closedMenu, &rowMenu);
  EXPECT_EQ(fixture.table->menu(), &rowMenu);

  // A delegate that gives no menu leaves the table without one.
  delegate.menu = nullptr;
  delegate.closedMenu = nullptr;
  // No timer this time, as no menu opens. The table forgets the earlier one, and the delegate
  // hears of no closing.
  QApplication::sendEvent(viewport, &click);
  EXPECT_EQ(fixture.table->menu(), nullptr);
  EXPECT_EQ(delegate.closedMenu, nullptr);
}

}  // namespace
}  // namespace qd
