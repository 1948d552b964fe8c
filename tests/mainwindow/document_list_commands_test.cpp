// The list's commands on real records: confirm and move on, reference numbers, paid dates,
// trash with undo and redo through the window's Edit menu, delete for good, new entries,
// duplicates, the menu rules and the table variant's column titles.

#include "document_list_test_support.h"

#include "library/window/edit_menu.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "platform/kit/dates.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "window/list/vx_document_table_view_controller.h"
#include "uikit/localize.h"
#include "window/list/share_menu.h"
#include "window/sidebar/tree_controller.h"
#include "import/pasteboard/pasteboard_types.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

namespace qd::testing {
namespace {

// The time of nine o'clock matters: it tells a payment date copied from a document apart from one
// set to the start of a day.
const QDateTime kDay(QDate(2024, 5, 10), QTime(9, 0));

class DocumentListCommandsTest : public DocumentListTest {
 protected:
  // Five documents a..e, newest first; c and e confirmed.
  void addFive() {
    // Each document is a day older than the one before, so the list shows a to e and the row
    // number equals the index here. Unconfirmed are a, b and d.
    const char* uids[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i)
      addDocument(uids[i], {{"date", Value(kDay.addDays(-i))}, {"confirmed", Value(i == 2 || i == 4)}});
  }
  bool confirmed(const QString& uid) { return document(uid)->flag(QStringLiteral("confirmed")); }
  // A context click on the row; the menu is left closed.
  void contextClickRow(int row) {
    // visualRect() is in viewport coordinates, so the viewport maps the point to the screen. The
    // handler is called directly, which makes this row the target of the next command and leaves
    // the selection as it is.
    const QRect rect = list()->tableView()->visualRect(array()->model()->index(row, 0));
    const QPoint local = rect.center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, list()->tableView()->viewport()->mapToGlobal(local));
    list()->menuForView(list()->tableView(), &event);
  }
  // Items are looked up by object name, so the check does not depend on the menu's language. An
  // unknown name gives null.
  QAction* editItem(QMenu* edit, const char* name) { return edit->findChild<QAction*>(QLatin1String(name)); }
};

// With c and e confirmed from the start, the selection goes from b to d to a: c is skipped, and e
// does not count as a hit below d.
TEST_F(DocumentListCommandsTest, ConfirmMovesToTheNextUnconfirmedAndWrapsToTheTop) {
  addFive();
  open();
  ASSERT_EQ(listedUids(), (QStringList{"a", "b", "c", "d", "e"}));
  selectRows({1});  // b: the next unconfirmed below is d
  list()->doConfirm(nullptr);
  EXPECT_TRUE(confirmed("b"));
  EXPECT_EQ(selectedUids(), QStringList{"d"});
  list()->doConfirm(nullptr);  // nothing unconfirmed below d: from the top
  EXPECT_EQ(selectedUids(), QStringList{"a"});
  list()->doConfirm(nullptr);  // the only unconfirmed one left stays selected
  EXPECT_EQ(selectedUids(), QStringList{"a"});
  EXPECT_TRUE(confirmed("a"));
}

TEST_F(DocumentListCommandsTest, ConfirmFromTheContextMenuKeepsTheSelection) {
  addFive();
  open();
  selectRows({0});
  contextClickRow(3);  // d, not selected: the command acts on d alone
  list()->doConfirm(nullptr);
  // Both sides are checked: a would be confirmed if the command used the selection, and the
  // selection would move if it advanced as confirming from the list does.
  EXPECT_TRUE(confirmed("d"));
  EXPECT_FALSE(confirmed("a"));
  EXPECT_EQ(selectedUids(), QStringList{"a"});
}

TEST_F(DocumentListCommandsTest, ReferenceNumbersAreGivenOnceKeptAndOnlyWhileSwitchedOn) {
  addFive();
  // A document that already has a name keeps it and uses up no number, so confirming a and b
  // together moves the counter by one.
  document("b")->setValue(QStringLiteral("name"), Value("KEEP-1"));
  setShared("sShowReference", Value(true));
  setShared("sTemplateReference",
            Value(serializeTemplate({QStringLiteral("R-"), makeStandardToken(QStringLiteral("Counter"), "4")})));
  open();
  const int64_t counter = library_->referenceCounter();
  // Asking for the next number does not consume it: the counter was read before this call and is
  // only one higher after a has received the number.
  const QString next = library_->nextReferenceNumber();
  ASSERT_FALSE(next.isEmpty());
  selectRows({0, 1});
  list()->doConfirm(nullptr);
  EXPECT_EQ(document("a")->text(QStringLiteral("name")), next);
  EXPECT_EQ(document("b")->text(QStringLiteral("name")), "KEEP-1");
  EXPECT_EQ(library_->referenceCounter(), counter + 1);
  // With references switched off, confirming d gives it no name and leaves the counter alone.
  setShared("sShowReference", Value(false));
  selectRows({3});
  list()->doConfirm(nullptr);
  EXPECT_FALSE(document("d")->text(QStringLiteral("name")));
  EXPECT_EQ(library_->referenceCounter(), counter + 1);
}

TEST_F(DocumentListCommandsTest, PaidKeepsExistingPaymentDatesAndConfirmAndPaidDatesUndatedToday) {
  // The clock is pinned 30 days after kDay, so today differs from every date in the records.
  Clock::setNowForTesting(kDay.addDays(30));
  addDocument("dated", {{"date", Value(kDay)}});
  addDocument("paid", {{"date", Value(kDay.addDays(-1))}, {"paymentDate", Value(kDay.addDays(2))}});
  addDocument("undated", {});
  open();
  selectRows({0, 1, 2});
  // The payment date is copied from the document's own date, time included, and an existing one is
  // kept. A document without a date has nothing to copy and stays unpaid.
  list()->doMenuPaid(nullptr);
  EXPECT_EQ(document("dated")->qyPaymentDate(), kDay);
  EXPECT_EQ(document("paid")->qyPaymentDate(), kDay.addDays(2));
  EXPECT_FALSE(document("undated")->qyPaymentDate()) << "no date, no payment date from doMenuPaid";
  // Only the undated document still lacks a payment date here, so it alone gets the start of the
  // pinned day, 9 June 2024.
  list()->doConfirmAndPaid(nullptr);
  EXPECT_EQ(document("undated")->qyPaymentDate(), dayStart(kDay.addDays(30)));
  EXPECT_EQ(document("paid")->qyPaymentDate(), kDay.addDays(2));
}

TEST_F(DocumentListCommandsTest, TrashingTwoStarredDocumentsIsOneStepOfTheEditMenusUndoAndRedo) {
  addDocument("s1", {{"date", Value(kDay)}, {"star", Value(true)}});
  addDocument("s2", {{"date", Value(kDay.addDays(-1))}, {"star", Value(true)}});
  addDocument("plain", {{"date", Value(kDay.addDays(-2))}});
  open();
  QMenu* edit = addEditMenu(window_->libraryWindow(), library_);
  selectRows({0, 1});
  list()->doTrash(nullptr);
  for (const QString& uid : {"s1", "s2"}) {
    EXPECT_TRUE(document(uid)->flag(QStringLiteral("archived")));
    EXPECT_FALSE(document(uid)->flag(QStringLiteral("star")));
  }
  // The menu is never opened, so aboutToShow is sent by hand before the enabled state of its items
  // is read.
  Q_EMIT edit->aboutToShow();
  ASSERT_TRUE(editItem(edit, "undo")->isEnabled());
  // A single trigger has to restore two fields on two documents, which shows that the trashing was
  // registered as one step.
  editItem(edit, "undo")->trigger();
  for (const QString& uid : {"s1", "s2"}) {
    EXPECT_FALSE(document(uid)->flag(QStringLiteral("archived"))) << uid.toStdString();
    EXPECT_TRUE(document(uid)->flag(QStringLiteral("star"))) << uid.toStdString();
  }
  EXPECT_FALSE(moc().hasChanges()) << "the undone state is saved";
  Q_EMIT edit->aboutToShow();
  ASSERT_TRUE(editItem(edit, "redo")->isEnabled());
  editItem(edit, "redo")->trigger();
  for (const QString& uid : {"s1", "s2"}) {
    EXPECT_TRUE(document(uid)->flag(QStringLiteral("archived")));
    EXPECT_FALSE(document(uid)->flag(QStringLiteral("star")));
  }
}

TEST_F(DocumentListCommandsTest, DeleteForGoodOnlyInTheTrashAndOnlyAfterOK) {
  const auto trashed = addDocument("t1", {{"date", Value(kDay)}, {"archived", Value(true)}});
  addDocument("live", {{"date", Value(kDay)}});
  // Prepared answers take the place of the dialog: first Cancel, then OK. The number of questions
  // asked is also the index of the next answer.
  std::vector<bool> answers{false, true};
  int asked = 0;
  VXDocumentListViewController::setTrashConfirmation(
      [&](QWidget*, std::function<void(bool)> answer) { answer(answers[asked++]); });
  open();
  selectRows({0});
  list()->doTrashDeletePermanently(nullptr);
  EXPECT_EQ(asked, 0) << "outside the trash nothing is asked or deleted";
  EXPECT_FALSE(document("live")->flag(QStringLiteral("deleted_")));
  // The same command acts only with the trash selected, so the node is changed before the first
  // question is expected.
  select(tree_uid::kTrash);
  selectRows({0});
  list()->doTrashDeletePermanently(nullptr);  // Cancel
  EXPECT_FALSE(trashed->flag(QStringLiteral("deleted_")));
  list()->doTrashDeletePermanently(nullptr);  // OK
  // Deleting for good sets a flag, so the record can still be read through the pointer kept from
  // its creation.
  EXPECT_TRUE(trashed->flag(QStringLiteral("deleted_")));
  EXPECT_FALSE(moc().hasChanges());
  EXPECT_EQ(asked, 2);
  // The hook is static and its lambda refers to locals of this test, so it must be cleared before
  // they are gone.
  VXDocumentListViewController::setTrashConfirmation(nullptr);
}

TEST_F(DocumentListCommandsTest, ANewEntryInATagNodeCarriesTheTagOnlyWithAlt) {
  const GeneratedLibrary made = generateLibrary(moc(), {.seed = 5, .documents = 20, .tags = 3});
  setShared("sShowTag", Value(true));
  open();
  QString tag;
  // Generated tags can be archived; the last one that is not is used.
  for (const QString& uid : made.tagUids)
    if (!fetchRecord<TagSchema>(uid, &moc())->isArchived()) tag = uid;
  select(tag);
  // The document the command makes: the one not there before.
  const auto madeBy = [&](const std::function<void()>& command) {
    const auto all = [&] { return qyFetch(moc(), QStringLiteral("DocumentSchema"), std::nullopt).value(); };
    // The command returns no record, so the uids are noted first and the record with an unknown
    // uid is the new one. If there is none the result is null, which the assertions catch.
    QSet<QString> before;
    for (const RecordPtr& r : all()) before.insert(r->primitiveValue(QStringLiteral("uid")).toString());
    command();
    const std::vector<RecordPtr> after = all();
    for (const RecordPtr& r : after)
      if (!before.contains(r->primitiveValue(QStringLiteral("uid")).toString()))
        return std::dynamic_pointer_cast<DocumentSchema>(r);
    return std::shared_ptr<DocumentSchema>();
  };
  std::shared_ptr<DocumentSchema> plain = madeBy([&] { list()->doNewEntry(nullptr); });
  ASSERT_TRUE(plain);
  EXPECT_FALSE(qyTagsUIDList(*plain).contains(tag));
  // The tag is selected again so that the second command starts from the same node, whatever the
  // first entry did to the selection.
  select(tag);
  std::shared_ptr<DocumentSchema> tagged = madeBy([&] {
    // The command gets no key event of its own, so Alt is held down around the call and released
    // before anything else runs.
    QTest::keyPress(window_->libraryWindow()->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    list()->doNewEntry(nullptr);
    QTest::keyRelease(window_->libraryWindow()->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
  });
  ASSERT_TRUE(tagged);
  EXPECT_TRUE(qyTagsUIDList(*tagged).contains(tag));
  // The new row need not be selected when the command returns, hence the wait.
  ASSERT_TRUE(waitFor([&] { return selectedUids() == QStringList{tagged->uid()}; }));
}

TEST_F(DocumentListCommandsTest, DuplicatesGetNewUidsAndTheLastIsSelected) {
  addDocument("orig", {{"date", Value(kDay)}, {"title", Value("Lease")}, {"gross", Value(Decimal::fromString(u"12.30").value())}});
  open();
  selectRows({0});
  list()->doDuplicateEntry(nullptr);
  ASSERT_TRUE(waitFor([&] { return listedUids().size() == 2; }));
  // The copy's uid is not known beforehand; with two rows listed it is the one that is not the
  // original's.
  QString copy;
  for (const QString& uid : listedUids())
    if (uid != "orig") copy = uid;
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(document(copy)->text(QStringLiteral("title")), "Lease");
  EXPECT_EQ(document(copy)->qyGross(), document("orig")->qyGross());
  ASSERT_TRUE(waitFor([&] { return selectedUids() == QStringList{copy}; }));
}

TEST_F(DocumentListCommandsTest, TheMenuRulesFollowTheDocuments) {
  // The two documents differ in both flags, so one menu rule can be seen giving opposite answers
  // for them.
  addDocument("t", {{"archived", Value(true)}, {"confirmed", Value(true)}});
  addDocument("u", {{"confirmed", Value(false)}});
  setShared("sShowPayment", Value(false));
  open();
  // One action serves all the checks: the return value says whether the command is enabled, while
  // visibility is written to the item. A rule must therefore also show the item again after an
  // earlier one has hidden it.
  QAction item;
  selectRows({0});  // u
  EXPECT_TRUE(list()->validateUserInterfaceItem("doConfirm", &item));
  EXPECT_FALSE(list()->validateUserInterfaceItem("doUnconfirm", &item));
  list()->validateUserInterfaceItem("doConfirmAndPaid", &item);
  EXPECT_FALSE(item.isVisible()) << "hidden while payments are off";
  list()->validateUserInterfaceItem("doTrash", &item);
  EXPECT_TRUE(item.isVisible());
  list()->validateUserInterfaceItem("doTrashRestore", &item);
  EXPECT_FALSE(item.isVisible());
  // In the trash the two items swap: restoring becomes visible and trashing is hidden.
  select(tree_uid::kTrash);
  selectRows({0});
  list()->validateUserInterfaceItem("doTrash", &item);
  EXPECT_FALSE(item.isVisible());
  list()->validateUserInterfaceItem("doTrashRestore", &item);
  EXPECT_TRUE(item.isVisible());
  EXPECT_TRUE(list()->validateUserInterfaceItem("copy", &item));
  // Copy needs a selection, so clearing it turns the same command off.
  array()->setSelectionIndexes({});
  EXPECT_FALSE(list()->validateUserInterfaceItem("copy", &item));
  EXPECT_FALSE(list()->validateUserInterfaceItem("doSomethingElse", &item));
}

TEST_F(DocumentListCommandsTest, TheTableVariantTitlesItsColumnsWithTheCurrencyAndKeepsItsOrder) {
  setShared("sCurrency", Value("EUR"));
  addDocument("old", {{"date", Value(kDay.addDays(-5))}});
  addDocument("new", {{"date", Value(kDay)}});
  // The defaults must be stored before open(), as the view mode decides which list controller is
  // built.
  UserDefaults::standard().setValue(kViewModeDefaultsKey, Value(int64_t(1)));
  UserDefaults::standard().setValue(kSortByFieldDefaultsKey, Value("date"));
  UserDefaults::standard().setValue(kSortAscendingDefaultsKey, Value(true));
  open();
  auto* table = qobject_cast<VXDocumentTableViewController*>(list());
  ASSERT_TRUE(table);
  DocumentListModel* model = array()->model();
  const auto title = [&](int column) { return model->headerData(column, Qt::Horizontal).toString(); };
  EXPECT_EQ(title(DocumentListModel::AmountColumn), "Amount in EUR");
  EXPECT_EQ(title(DocumentListModel::NetColumn), "Net in EUR");
  EXPECT_EQ(title(DocumentListModel::TaxColumn), "Tax in EUR");
  QStringList menuTitles;
  for (QAction* action : table->tableView()->buildHeaderMenu()->actions()) menuTitles << action->text();
  EXPECT_TRUE(menuTitles.contains("Net in EUR"));
  EXPECT_TRUE(array()->sortDescriptors().empty()) << "the stored order is not applied";
  // Leaving the node and coming back could be a second chance for the stored order to slip in, so
  // the sort descriptors are checked again.
  select(tree_uid::kStarred);
  select(tree_uid::kAll);
  EXPECT_TRUE(array()->sortDescriptors().empty());
  EXPECT_EQ(listedUids(), (QStringList{"old", "new"})) << "in the order the store keeps";
  table->doSortByDate(nullptr);  // the commands still sort (newest first here) and store
  EXPECT_EQ(listedUids(), (QStringList{"new", "old"}));
  EXPECT_EQ(UserDefaults::standard().stringValue(kSortByFieldDefaultsKey), "date");
  // User defaults outlive the test, and a view mode left behind would open the table variant in
  // later ones.
  UserDefaults::standard().remove(kViewModeDefaultsKey);
}

TEST_F(DocumentListCommandsTest, WithoutStoredFilesTheShareMenuHoldsOnlyTheFixedItems) {
  addDocument("x", {{"date", Value(kDay)}});
  open();
  // The caller owns the menu, so it is held in a unique_ptr.
  std::unique_ptr<QMenu> menu(list()->shareMenu());
  ASSERT_TRUE(menu);
  QStringList titles;
  // Separators have no text to compare and are written as a dash. The last one belongs to the
  // fixed part and is there even when nothing follows it.
  for (QAction* action : menu->actions()) titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
  const QStringList fixed{"Export...", "Report...", "-", "Print Documents...", "Print Documents Formatted...", "-"};
  QStringList expected;
  // Expected titles go through localize() as well, so the test holds in any interface language.
  for (const QString& title : fixed) expected << (title == "-" ? title : localize(title));
  EXPECT_EQ(titles, expected);
}

TEST(ShareMenu, ExecLinesBecomeArgumentsWithoutAShell) {
  const QList<QUrl> files{QUrl::fromLocalFile("/tmp/a b.pdf"), QUrl::fromLocalFile("/tmp/c;rm.pdf")};
  // %F becomes all files and %f just the first; %i disappears and %% becomes one percent sign. A
  // path stays a single argument despite its space or semicolon, because no shell splits the line.
  EXPECT_EQ(execArguments("viewer --new %F", files), (QStringList{"viewer", "--new", "/tmp/a b.pdf", "/tmp/c;rm.pdf"}));
  EXPECT_EQ(execArguments("viewer %f %i %%", files), (QStringList{"viewer", "/tmp/a b.pdf", "%"}));
  // Quotes keep a program name with a space together and are dropped from the argument.
  EXPECT_EQ(execArguments("\"my viewer\" %U", files).first(), "my viewer");
}

TEST_F(DocumentListCommandsTest, CopyWritesTheSelectionAndADragRowItsDocumentAlone) {
  addDocument("p", {{"date", Value(kDay)}});
  addDocument("q", {{"date", Value(kDay.addDays(-1))}});
  open();
  // Reads the document ids back from the application's own clipboard format. Data that cannot be
  // decoded gives an empty list, which then fails the comparison.
  const auto itemUids = [](const QMimeData* data) {
    QStringList uids;
    const std::optional<Value> item = decodeOwnItem(data->data(kOwnPasteboardType3));
    if (item)
      for (const Value& document : (*item)[QStringLiteral("items")].toArray()) uids << document[QStringLiteral("id")].toString();
    return uids;
  };
  selectRows({0, 1});
  list()->copy(nullptr);
  EXPECT_EQ(itemUids(QGuiApplication::clipboard()->mimeData()), (QStringList{"p", "q"}));
  // Both rows are still selected at this point, so a drag that used the selection would carry p as
  // well.
  std::unique_ptr<QMimeData> dragged = array()->pasteboardWriterForRow(1);
  ASSERT_TRUE(dragged);
  EXPECT_EQ(itemUids(dragged.get()), QStringList{"q"});
}

}  // namespace
}  // namespace qd::testing
