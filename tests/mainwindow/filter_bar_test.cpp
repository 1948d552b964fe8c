/*
 * Drives the filter bar through its menus and checks which documents the resulting predicate
 * finds. A test selects a tree node, which shows or hides buttons and resets their filters, then
 * triggers menu items by title. The bar joins the filters of its shown buttons into one predicate,
 * which is run against the store and compared with the expected uids, written as letters for the
 * fixture's documents. The bar is built on first use, so a test that needs a certain clock,
 * setting or record puts it in place before it first touches the bar. Posts of the search
 * notification are counted along the way.
 */
#include "search_test_support.h"
#include "sidebar_test_support.h"

#include "foundation/interface_notifications.h"
#include "model/document_schema.h"
#include "model/schema_classes.h"
#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"
#include "uikit/localize.h"
#include "window/filter/vx_filter_view_controller.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace qd::testing {
namespace {

class FilterBarTest : public SidebarLibraryTest {
 protected:
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    makeSearchFixture(moc());
    // Choices in the menus and resets by a node change both post this, so a test sets the counter
    // to zero just before the step it measures.
    observers_.observe(kDidChangeSearchStringNotification, [this](const Notification&) { ++posts_; });
  }
  void TearDown() override {
    // The observer captures this fixture and goes first, so nothing posted during the teardown
    // reaches it. The bar goes before the library whose records its menus list.
    observers_.removeAll();
    bar_.reset();
    SidebarLibraryTest::TearDown();
  }

  // Made on the first call and kept until TearDown. The fixed size gives the layout a known width
  // to work in.
  VXFilterViewController& bar() {
    if (!bar_) {
      bar_ = std::make_unique<VXFilterViewController>();
      bar_->view()->resize(800, 30);
    }
    return *bar_;
  }
  // Only the kind matters to these tests, so each node has the same title.
  void selectNode(TreeNodeKind kind) { bar().setRepresentedObject(TreeObject::make(kind, QStringLiteral("Node"))); }

  // Separators are left out, so an index into the result counts real items. The month test picks
  // its item that way.
  static QStringList titlesOf(VXFilterButton* button) {
    QStringList titles;
    for (QAction* item : button->filterMenu()->actions())
      if (!item->isSeparator()) titles << item->text();
    return titles;
  }
  // Titles are compared exactly, so callers pass localized text for the built-in items and the
  // plain title for records. A missing item fails the test and gives null.
  static QAction* item(VXFilterButton* button, const QString& title) {
    for (QAction* item : button->filterMenu()->actions())
      if (item->text() == title) return item;
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
  }
  // Triggers the action without opening the menu, so it works on a hidden button too. A missing
  // title chooses nothing, and the failure is already recorded.
  static void choose(VXFilterButton* button, const QString& title) {
    if (QAction* found = item(button, title)) found->trigger();
  }
  // A document dated at the instant, with a payment date when one is given.
  void addDated(const char* uid, const QDateTime& date, const QDateTime& paymentDate = {}) {
    RecordPtr doc = moc().insertNewObject(DocumentSchema::kEntityName);
    doc->setValue(QStringLiteral("uid"), Value(QString::fromLatin1(uid)));
    doc->setValue(QStringLiteral("date"), Value(date));
    // Without a valid payment date the key stays unset, which is how the month test makes a
    // document that has a date but no payment.
    if (paymentDate.isValid()) doc->setValue(QStringLiteral("paymentDate"), Value(paymentDate));
    ASSERT_TRUE(qySaveAndHandleError(moc()));
  }
  UidSet chosen() { return uidsInStore(moc(), bar().predicate()); }

  std::unique_ptr<VXFilterViewController> bar_;
  NotificationObservers observers_;
  int posts_ = 0;
};

TEST_F(FilterBarTest, ANodeHidesTheButtonOfItsOwnKindAndDropsThatFilter) {
  selectNode(TreeNodeKind::Plain);
  choose(bar().buttonContact(), QStringLiteral("Acme Corp"));
  EXPECT_EQ(chosen(), lettersOf("BCM"));
  // The contact node drops the contact filter chosen just before. Nothing else was chosen, so no
  // predicate is left.
  selectNode(TreeNodeKind::Contact);
  EXPECT_TRUE(bar().buttonContact()->isHidden());
  for (VXFilterButton* shown : {bar().buttonPeriod(), bar().buttonCategory(), bar().buttonTag(), bar().buttonAmount()})
    EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
  EXPECT_FALSE(bar().predicate());
  // A hidden button's filter does not count even when one is chosen.
  choose(bar().buttonContact(), QStringLiteral("Acme Corp"));
  EXPECT_FALSE(bar().predicate());

  selectNode(TreeNodeKind::Journal);
  EXPECT_TRUE(bar().buttonPeriod()->isHidden());
  EXPECT_FALSE(bar().buttonContact()->isHidden());
  selectNode(TreeNodeKind::Category);
  EXPECT_TRUE(bar().buttonCategory()->isHidden());
  selectNode(TreeNodeKind::Tag);
  EXPECT_TRUE(bar().buttonTag()->isHidden());
}

TEST_F(FilterBarTest, EveryNodeChangeResetsAllFiveButtonsWithAPostEach) {
  selectNode(TreeNodeKind::Plain);
  choose(bar().buttonTag(), QStringLiteral("Rent"));
  choose(bar().buttonAmount(), localize(QStringLiteral("Starred")));
  // The two choices above have posted as well, and the count must cover the node change alone.
  posts_ = 0;
  selectNode(TreeNodeKind::Star);
  // Each of the five buttons posts on its reset, also the three that had no filter. A listener
  // therefore hears five posts for one node change.
  EXPECT_EQ(posts_, 5);
  EXPECT_FALSE(bar().predicate());
  EXPECT_EQ(bar().buttonTag()->text(), localize(QStringLiteral("Tag")) + QStringLiteral(" ▾"));
}

TEST_F(FilterBarTest, AllResetsTheButton) {
  selectNode(TreeNodeKind::Plain);
  VXFilterButton* button = bar().buttonCategory();
  choose(button, QStringLiteral("Fuel"));
  EXPECT_EQ(button->text(), QStringLiteral("Fuel ▾"));
  EXPECT_TRUE(button->isChecked());
  EXPECT_TRUE(button->representedObject());
  posts_ = 0;
  choose(button, localize(QStringLiteral("All")));
  EXPECT_EQ(button->text(), localize(QStringLiteral("Category")) + QStringLiteral(" ▾"));
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(button->representedObject());
  EXPECT_EQ(posts_, 1);
  // "All" itself carries no check mark either once it is chosen.
  for (QAction* item : button->filterMenu()->actions()) EXPECT_FALSE(item->isChecked());
}

// Contact and credit give B, C and M, and Rent narrows that to B. Then "All" takes the contact
// part out and debit replaces credit on the same button, so Rent and debit together leave A.
TEST_F(FilterBarTest, TwoFiltersAreJoinedWithAnd) {
  selectNode(TreeNodeKind::Plain);
  choose(bar().buttonContact(), QStringLiteral("Acme Corp"));
  choose(bar().buttonAmount(), localize(QStringLiteral("filter.credit")));
  EXPECT_EQ(chosen(), lettersOf("BCM"));
  choose(bar().buttonTag(), QStringLiteral("Rent"));
  EXPECT_EQ(chosen(), lettersOf("B"));
  choose(bar().buttonContact(), localize(QStringLiteral("All")));
  choose(bar().buttonAmount(), localize(QStringLiteral("filter.debit")));
  EXPECT_EQ(chosen(), lettersOf("A"));
}

TEST_F(FilterBarTest, RecordMenusListLiveTitledRecordsOnly) {
  selectNode(TreeNodeKind::Plain);
  // "Fuel Old" is deleted; the category without title has no item.
  EXPECT_EQ(titlesOf(bar().buttonCategory()), (QStringList{localize(QStringLiteral("All")), "Fuel", "Reisekosten"}));
  EXPECT_EQ(titlesOf(bar().buttonTag()),
            (QStringList{localize(QStringLiteral("All")), "2024 Q1", "Miete", "Rent", "Zins"}));
}

// A menu shown after a node switch lists the records as they are then, including one added
// after the menu was last shown, and the reset chose "All" of the new menu.
TEST_F(FilterBarTest, AMenuAfterANodeSwitchListsTheRecordsAsTheyAreThen) {
  selectNode(TreeNodeKind::Plain);
  choose(bar().buttonCategory(), QStringLiteral("Fuel"));
  RecordPtr added = moc().insertNewObject(CategorySchema::kEntityName);
  added->setValue(QStringLiteral("uid"), Value(QStringLiteral("office")));
  added->setValue(QStringLiteral("title"), Value(QStringLiteral("Büro")));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // The new node resets the category button, so the checks below see the default title and a menu
  // built after the record was added.
  selectNode(TreeNodeKind::Star);
  EXPECT_EQ(bar().buttonCategory()->text(), localize(QStringLiteral("Category")) + QStringLiteral(" ▾"));
  EXPECT_EQ(titlesOf(bar().buttonCategory()),
            (QStringList{localize(QStringLiteral("All")), "Büro", "Fuel", "Reisekosten"}));
  choose(bar().buttonCategory(), QStringLiteral("Büro"));
  EXPECT_EQ(bar().buttonCategory()->text(), QStringLiteral("Büro ▾"));
  // No document has the new category, so its filter finds nothing, although choosing it works.
  EXPECT_EQ(chosen(), UidSet{});
}

TEST_F(FilterBarTest, TheFeatureFilters) {
  selectNode(TreeNodeKind::Plain);
  // "All", a separator, nine filters and three separators between their groups.
  EXPECT_EQ(bar().buttonAmount()->filterMenu()->actions().size(), 2 + 9 + 3);
  // The letters name the documents expected for each filter, and an empty string means none. A
  // choice replaces the previous one on the same button, so the cases need no reset between them.
  const struct {
    const char* title;
    const char* documents;
  } cases[] = {{"filter.documents", ""}, {"filter.credit", "BCJMR"}, {"Not Starred", "ABCDEFGHIJKMNORS"}};
  for (const auto& c : cases) {
    choose(bar().buttonAmount(), localize(QLatin1String(c.title)));
    EXPECT_EQ(chosen(), lettersOf(c.documents)) << c.title;
  }
}

TEST_F(FilterBarTest, ThirtyDaysLateInTheEveningKeepsWholeDaysAndTheFuture) {
  // At 23:59 on 15 June a span of 30 times 24 hours would begin at 23:59 on 16 May and lose that
  // day's earlier hours. The filter has to begin at midnight instead, so "first-hour" is in and
  // "day-before", one second earlier, is out. There is no upper limit for 30 days, which keeps
  // "future", while "Today" leaves it out.
  const QDateTime now = dateWithYear(2024, 6, 15).addSecs(23 * 3600 + 59 * 60);
  Clock::setNowForTesting(now);
  const QDateTime start = dateWithYear(2024, 5, 16);
  addDated("first-hour", start);
  addDated("last-hour", start.addSecs(23 * 3600 + 3599));
  addDated("day-before", start.addSecs(-1));
  addDated("this-morning", dateWithYear(2024, 6, 15).addSecs(7 * 3600));
  addDated("future", dateWithYear(2024, 9, 1));
  selectNode(TreeNodeKind::Plain);
  choose(bar().buttonPeriod(), localize(QStringLiteral("30 days")));
  EXPECT_EQ(chosen(), (UidSet{"first-hour", "last-hour", "this-morning", "future"}));
  choose(bar().buttonPeriod(), localize(QStringLiteral("Today")));
  EXPECT_EQ(chosen(), (UidSet{"this-morning"}));
  choose(bar().buttonPeriod(), localize(QStringLiteral("12 months")));
  EXPECT_EQ(chosen(), (UidSet{"first-hour", "last-hour", "day-before", "this-morning", "future"}));
}

// With the setting on, the month item goes by the payment date: the document dated in May but paid
// on 3 June is found, and the one dated in June without a payment is not. "Today" still goes by
// the document's date.
TEST_F(FilterBarTest, MonthItemsUseThePaymentDateWhenItIsSignificant) {
  Clock::setNowForTesting(dateWithYear(2024, 6, 15).addSecs(12 * 3600));
  addDated("paid-in-june", dateWithYear(2024, 5, 2), dateWithYear(2024, 6, 3));
  addDated("dated-in-june", dateWithYear(2024, 6, 15).addSecs(3600));
  setShared("sPaymentDateSignificant", Value(true));
  selectNode(TreeNodeKind::Plain);
  const QStringList titles = titlesOf(bar().buttonPeriod());
  // All, Today, Yesterday, 30/90 days, 12 months, then four months, four quarters, three years.
  ASSERT_EQ(titles.size(), 6 + 4 + 4 + 3);
  // The years start at index 14, after 6 fixed items, 4 months and 4 quarters. In the same way
  // index 6 below is the first month.
  EXPECT_EQ(titles.mid(14), (QStringList{"2024", "2023", "2022"}));
  choose(bar().buttonPeriod(), titles.at(6));  // this month
  EXPECT_EQ(chosen(), (UidSet{"paid-in-june"}));
  choose(bar().buttonPeriod(), localize(QStringLiteral("Today")));
  EXPECT_EQ(chosen(), (UidSet{"dated-in-june"}));
}

TEST_F(FilterBarTest, TheMenuOpensSixPointsBelowTheButton) {
  selectNode(TreeNodeKind::Plain);
  bar().view()->show();
  VXFilterButton* button = bar().buttonTag();
  QPoint shownAt;
  // The press opens the menu and does not return until it closes, so the check has to be queued
  // beforehand. The timer fires inside the menu's own event loop, notes the position and closes
  // the popup; without the close the test would hang.
  QTimer::singleShot(0, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shownAt = popup->pos();
      popup->close();
    }
  });
  QTest::mousePress(button, Qt::LeftButton);
  EXPECT_EQ(shownAt, button->mapToGlobal(QPoint(0, button->height() + VXFilterButton::kMenuGap)));
  // The button must not stay pressed once the menu has gone.
  EXPECT_FALSE(button->isDown());
}

TEST_F(FilterBarTest, TheBarLaysOutTheShownButtonsInARow) {
  // The contact button is hidden for this node and must leave no gap, so the category button
  // follows directly after the period button.
  selectNode(TreeNodeKind::Contact);
  int left = 0;
  for (VXFilterButton* button : {bar().buttonPeriod(), bar().buttonCategory(), bar().buttonTag(), bar().buttonAmount()}) {
    EXPECT_EQ(button->x(), left) << button->objectName().toStdString();
    left += button->width() + VXFilterView::kSpacing;
  }
  // The choice changes the button's text and may change its width, and the next button has to move
  // along with it.
  choose(bar().buttonCategory(), QStringLiteral("Reisekosten"));
  EXPECT_EQ(bar().buttonTag()->x(), bar().buttonCategory()->x() + bar().buttonCategory()->width() + VXFilterView::kSpacing);
}

}  // namespace
}  // namespace qd::testing
