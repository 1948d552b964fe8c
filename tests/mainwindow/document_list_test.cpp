// The document list: the detail switch, first-entry mode, the predicate and its fallback,
// selecting by uid, fresh imports, sorting, and --dump-list.

#include "document_list_test_support.h"
#include "model_fixture.h"

#include "import/module/vx_import_session.h"
#include "platform/kit/dates.h"
#include "platform/store/collation.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "window/dashboard/dashboard_document.h"
#include "window/list/list_dashboard.h"
#include "window/list/list_predicate.h"
#include "window/list/list_sorting.h"
#include "window/sidebar/tree_object.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

namespace qd::testing {
namespace {

const QDateTime kDay(QDate(2024, 5, 10), QTime(9, 0));

// Offsets count days from the fixed kDay, so a larger offset is a newer document and the order
// never depends on the clock. For example, day(3) is 13 May 2024 at 09:00 and sorts above day(1)
// when the newest comes first.
Value day(int offset) { return Value(kDay.addDays(offset)); }

// Base of every fixture in this file, so addThree() and hosted() are shared by the selection,
// import and sorting tests too.
class DocumentListSwitchTest : public DocumentListTest {
 protected:
  // The values are chosen so that each node tells the documents apart. The dates fall from a to c,
  // which gives rows 0, 1, 2 under the default order; only b is unconfirmed, and only c is
  // starred. Changing one of them shifts the expectations of most tests below.
  void addThree() {
    addDocument("a", {{"date", day(3)}, {"confirmed", Value(true)}});
    addDocument("b", {{"date", day(2)}, {"confirmed", Value(false)}});
    addDocument("c", {{"date", day(1)}, {"confirmed", Value(true)}, {"star", Value(true)}});
  }
  // Reads the controller now placed in the detail area. Tests compare the pointer with the ones
  // the array controller owns, so a rebuilt controller of the same class would not pass.
  VXViewController* hosted() const { return list()->detailView()->viewController(); }
};

TEST_F(DocumentListSwitchTest, TheDetailAreaFollowsTheSelectionInTheStepOrder) {
  addThree();
  open();
  ASSERT_EQ(listedUids(), (QStringList{"a", "b", "c"}));  // newest first by default
  EXPECT_EQ(hosted(), array()->dashboardViewController());  // nothing selected in "all"

  // Opening has already written entries, so the log is emptied before each step whose exact
  // sequence is checked.
  detailLog().clear();
  selectRows({0});
  EXPECT_EQ(hosted(), array()->detailViewController());
  // Switched first (the dashboard leaves and is cleared), then the document, then the dashboard's nil.
  EXPECT_EQ(detailLog(), (QStringList{"dashboard nil", "detail a", "dashboard nil"}));

  VXViewController* detail = hosted();
  detailLog().clear();
  selectRows({2});
  EXPECT_EQ(hosted(), detail) << "one document after another keeps the document detail";
  // No switch happens here, so the leading "dashboard nil" of the previous step is missing and
  // only the two hand-overs remain.
  EXPECT_EQ(detailLog(), (QStringList{"detail c", "dashboard nil"}));

  detailLog().clear();
  selectRows({0, 1});
  EXPECT_EQ(hosted(), array()->dashboardViewController());
  // The mirror image of the single selection: the detail is cleared as it leaves, the dashboard
  // gets the array controller itself rather than a document, and the detail is handed nil once
  // more.
  EXPECT_EQ(detailLog(), (QStringList{"detail nil", "dashboard list", "detail nil"}));
  EXPECT_EQ(array()->currentDocuments().size(), 2u);

  // Deselecting all keeps the dashboard, now over every listed document.
  list()->doShowDashboard(nullptr);
  EXPECT_EQ(hosted(), array()->dashboardViewController());
  EXPECT_EQ(array()->currentDocuments().size(), 3u);
  EXPECT_EQ(array()->dashboardViewController()->representedObject().value<VXDocumentListArrayController*>(), array());
}

TEST_F(DocumentListSwitchTest, TheDashboardShowsTheListsCurrentDocumentsUnderTheNodesTitle) {
  addThree();
  open(tree_uid::kStarred);
  // Added after the window is open, so the list has to fetch again to show it. With day(0) it
  // sorts below c at day(1), which makes it row 1.
  addDocument("s2", {{"date", day(0)}, {"star", Value(true)}});
  array()->rearrangeObjects();
  ListDashboardViewController dashboard;
  dashboard.setRepresentedObject(QVariant::fromValue(array()));
  ASSERT_TRUE(dashboard.hasSource());
  const auto uids = [&] {
    QStringList listed;
    for (const DocumentPtr& document : dashboard.selectedObjects()) listed << document->uid();
    return listed;
  };
  // A render takes the same documents by their ids, read from the list without a record each.
  const auto idsMatch = [&] { return dashboard.selectedObjectIds() == objectIdsOf(dashboard.selectedObjects()); };
  EXPECT_EQ(uids(), (QStringList{"c", "s2"})) << "nothing selected: every listed document";
  EXPECT_TRUE(idsMatch());
  selectRows({1});
  EXPECT_EQ(uids(), QStringList{"s2"});
  EXPECT_TRUE(idsMatch());
  selectRows({0, 1});
  EXPECT_EQ(dashboard.selectedObjectIds().size(), 2u);
  EXPECT_TRUE(idsMatch());
  EXPECT_EQ(array()->title(), list()->treeObject()->title().value_or(QString()));
  // An invalid variant detaches the dashboard from the list, which hasSource() must reflect.
  dashboard.setRepresentedObject(QVariant());
  EXPECT_FALSE(dashboard.hasSource());
}

// None of the three documents is archived, so the trash has no rows. The placeholder is shown, and
// both other controllers must hold an invalid object rather than an empty list.
TEST_F(DocumentListSwitchTest, AnEmptyListShowsThePlaceholderWithNothingHandedOn) {
  addThree();
  open(tree_uid::kTrash);
  EXPECT_TRUE(listedUids().isEmpty());
  EXPECT_EQ(hosted(), array()->placeholderViewController());
  EXPECT_FALSE(array()->detailViewController()->representedObject().isValid());
  EXPECT_FALSE(array()->dashboardViewController()->representedObject().isValid());
}

TEST_F(DocumentListSwitchTest, InboxAndRecentSelectTheFirstRowOtherNodesClearTheSelection) {
  addThree();
  open();
  // Selects c, the one document that Starred also lists. The later check on Starred therefore
  // shows that the selection is really dropped there and not carried along with the document.
  selectRows({2});
  select(tree_uid::kInbox);  // unconfirmed documents
  EXPECT_TRUE(array()->selectFirstEntry());
  EXPECT_EQ(selectedUids(), QStringList{"b"});
  EXPECT_EQ(hosted(), array()->detailViewController());
  select(tree_uid::kStarred);
  EXPECT_FALSE(array()->selectFirstEntry());
  EXPECT_TRUE(selectedUids().isEmpty());
  EXPECT_EQ(hosted(), array()->dashboardViewController());
}

TEST_F(DocumentListSwitchTest, TheSelectionStaysOnItsDocumentsWhenTheListIsFetchedAgain) {
  addThree();
  open();
  // Checks the model's signals and indexes during the refetch and aborts on the first
  // inconsistency, so it has to be attached before the rows change.
  QAbstractItemModelTester tester(array()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  selectRows({1});  // b
  // The newest date puts this document in row 0 and moves b from row 1 to row 2. A selection kept
  // by row number would now name a.
  addDocument("new", {{"date", day(9)}});
  array()->rearrangeObjects();
  EXPECT_EQ(listedUids().first(), "new");
  EXPECT_EQ(selectedUids(), QStringList{"b"});
}

TEST_F(DocumentListSwitchTest, APredicateThatCannotBeAppliedFallsBackToTheNodeAndLiveDocuments) {
  addThree();
  // Neither this document nor the next is starred, and both are newer than c. They would appear
  // above it if the fallback dropped the node's predicate or the condition for live documents.
  addDocument("gone", {{"date", day(4)}, {"deleted_", Value(true)}});
  addDocument("trashed", {{"date", day(5)}, {"archived", Value(true)}});
  open(tree_uid::kStarred);
  ASSERT_EQ(listedUids(), QStringList{"c"});
  // A damaged text index: the search part cannot run.
  sqlite3* db = nullptr;
  // A second connection to the same store file removes the index behind the library's back; it is
  // closed again before the list runs its query.
  ASSERT_EQ(sqlite3_open(moc().storePath().toUtf8().constData(), &db), SQLITE_OK);
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE \"DocumentSchema_search\"", nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_close(db);
  const Predicate search = Predicate::format(QStringLiteral("content CONTAINS[cd] %@"), {Value("invoice")});
  // Recording starts before the predicate is set, so the single warning expected below comes from
  // this attempt alone.
  LogRecorder log;
  // The first predicate joins the node with the search and cannot run without the index. The
  // second is what the list uses instead, and it must still narrow to the node.
  array()->setFilterPredicate(documentListPredicate(list()->treeObject()->predicate(), search, std::nullopt),
                              list()->fallbackPredicate());
  EXPECT_EQ(listedUids(), QStringList{"c"}) << "the node's documents, never the trash or deleted ones";
  EXPECT_EQ(log.count(kLogWarning, QStringLiteral("Cannot apply the filter predicate")), 1);
}

// Predicates are compared by their description, so the order of the parts counts: the node comes
// first, then the condition on deleted documents. With no parts given, that condition stands
// alone.
TEST_F(DocumentListSwitchTest, WithoutSearchFilterOrNodePredicateOnlyDeletedDocumentsAreLeftOut) {
  EXPECT_EQ(documentListPredicate(std::nullopt, std::nullopt, std::nullopt).description(),
            Predicate::format(kNotDeletedFormat).description());
  const Predicate node = Predicate::format("star == TRUE");
  EXPECT_EQ(documentListPredicate(node, std::nullopt, std::nullopt).description(),
            Predicate::andPredicate({node, Predicate::format(kNotDeletedFormat)}).description());
}

// Requests to select by uid may take several rounds, so these tests poll for the result or pause
// instead of checking straight after the post.
class SelectByUidTest : public DocumentListSwitchTest {};

TEST_F(SelectByUidTest, ADocumentTheNodeHidesSwitchesToAllAndIsSelected) {
  addThree();
  open(tree_uid::kStarred);
  postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value("a"));
  ASSERT_TRUE(waitFor([&] { return selectedUids() == QStringList{"a"}; }));
  EXPECT_EQ(list()->treeObject()->uid(), tree_uid::kAll);
  EXPECT_EQ(hosted(), array()->detailViewController());
}

TEST_F(SelectByUidTest, ADocumentTheSearchHidesIsSelectedAfterOneClear) {
  addThree();
  document("a")->setValue(QStringLiteral("title"), Value("Rent"));
  qySaveAndHandleError(moc());
  // The maker is static and outlives the window, so the test sets it back to null at its end. The
  // [cd] option ignores case, which is how "rent" finds the title "Rent".
  VXDocumentListViewController::setSearchPredicateMaker(
      [](const QString& text) { return Predicate::format("title CONTAINS[cd] %@", {Value(text)}); });
  open();
  window_->setSearchString(QStringLiteral("rent"));
  // Read without waiting, so setting the search string has to filter the list before it returns.
  ASSERT_EQ(listedUids(), QStringList{"a"});
  postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value("b"));
  ASSERT_TRUE(waitFor([&] { return selectedUids() == QStringList{"b"}; }));
  EXPECT_TRUE(window_->searchString().isEmpty());
  VXDocumentListViewController::setSearchPredicateMaker(nullptr);
}

TEST_F(SelectByUidTest, ADocumentAFilterKeepsHiddenEndsTheRequestWithALogLine) {
  addThree();
  // A filter that clearing does not lift.
  VXDocumentListViewController::registerFilterBar(
      {.make = [] { return std::make_unique<VXViewController>(); },
       .predicate = [](VXViewController&) { return Predicate::format("star == TRUE"); },
       .clear = [](VXViewController&) {}});
  open();
  ASSERT_EQ(listedUids(), QStringList{"c"});
  int requests = 0;
  // Counts every post under this name, including those the list makes itself when it tries again.
  const auto counter = NotificationCenter::defaultCenter().addObserver(
      kShouldSelectDocumentByUIDNotification, nullptr, [&](const Notification&) { ++requests; });
  LogRecorder log;
  postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value("a"));
  ASSERT_TRUE(waitFor([&] { return log.count(kLogInfo, QStringLiteral("Document a is not listed")) == 1; }));
  // Leaves time for a further round after the log line. A request that kept repeating itself would
  // push the count above three.
  QTest::qWait(50);
  EXPECT_EQ(requests, 3) << "the request, the one after the switch to all, the one after the clear";
  EXPECT_TRUE(selectedUids().isEmpty());
  // The observer captures a local counter by reference, so it must be gone before the test
  // returns.
  NotificationCenter::defaultCenter().removeObserver(counter);
  VXDocumentListViewController::registerFilterBar({});
}

TEST_F(SelectByUidTest, UnknownTrashedAndNonTextUidsLeaveTheListAlone) {
  addThree();
  addDocument("t", {{"archived", Value(true)}});
  open();
  selectRows({1});
  // Three uids that must have no effect: one without a document, one whose document is archived,
  // and a number where text is expected.
  for (const Value& uid : {Value("nope"), Value("t"), Value(int64_t(4))})
    postInterfaceNotification(kShouldSelectDocumentByUIDNotification, uid);
  // Success here means that nothing happens, so there is no condition to poll and a fixed pause
  // stands in for one.
  QTest::qWait(50);
  EXPECT_EQ(selectedUids(), QStringList{"b"});
  EXPECT_EQ(list()->treeObject()->uid(), tree_uid::kAll);
}

class FreshImportTest : public DocumentListSwitchTest {
 protected:
  // The session is passed as the sender and the uid in the payload. Tests read the selection right
  // after this call, so the observers have to act while the post is running.
  void postImport(const VXImportSession& session, const Value& uid) {
    NotificationCenter::defaultCenter().post(kDidImportItemNotification, &session, ValueObject{{"docUID", uid}});
  }
};

TEST_F(FreshImportTest, AnImportSelectsItsDocumentUnlessAWatchedFolderOrItsGroupIsShown) {
  addThree();
  open();
  selectRows({0});
  const auto watched = std::make_shared<VXImportSession>();
  // A source id is what makes this session count as a watched folder's; the sessions below have
  // none.
  watched->setSourceID(ObjectId{0, 1});
  addDocument("w", {{"date", day(8)}, {"importGroupDate", Value(watched->date())}});
  postImport(*watched, Value("w"));
  EXPECT_EQ(selectedUids(), QStringList{"a"}) << "a watched folder's import keeps the selection";

  const auto session = std::make_shared<VXImportSession>();
  addDocument("i1", {{"date", day(7)}, {"importGroupDate", Value(session->date())}});
  postImport(*session, Value("i1"));
  EXPECT_EQ(selectedUids(), QStringList{"i1"});
  // This document carries the same group date as i1, which is selected. The list sees that the
  // import is already represented and stays on i1, so a batch does not jump from document to
  // document.
  addDocument("i2", {{"date", day(6)}, {"importGroupDate", Value(session->date())}});
  postImport(*session, Value("i2"));
  EXPECT_EQ(selectedUids(), QStringList{"i1"}) << "a document of the same import is already shown";
  // A session without a source but with a null uid names no document, so the selection must stay.
  postImport(VXImportSession(), Value::null());
  EXPECT_EQ(selectedUids(), QStringList{"i1"});
}

class SortingTest : public DocumentListSwitchTest {};

TEST_F(SortingTest, TheSortOrderSurvivesANewControllerAndOldKeyPathsCount) {
  // The fixed seed gives the same 60 documents on each run.
  generateLibrary(moc(), {.seed = 3, .documents = 60});
  open();
  list()->doSortByProvider(nullptr);
  list()->doSortAscending(nullptr);
  QAction item;
  EXPECT_TRUE(list()->validateSortingMenuItem("doSortByProvider", &item));
  EXPECT_TRUE(item.isChecked());
  // The same action is reused while still checked, so validation has to clear the mark as well as
  // set it. The return value only tells whether the selector is a sorting one.
  EXPECT_TRUE(list()->validateSortingMenuItem("doSortByDate", &item));
  EXPECT_FALSE(item.isChecked());
  EXPECT_FALSE(list()->validateSortingMenuItem("doConfirm", &item));
  const QStringList sorted = listedUids();
  // By the titles in the user's order: what the model shows, compared in memory.
  std::vector<QString> titles;
  for (const DocumentPtr& d : array()->arrangedObjects()) titles.push_back(d->qyContactTitle().value_or(QString()));
  // The comparison must be strictly less, as is_sorted requires; equal titles may then stand next
  // to each other.
  EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
    return localizedCompare(a, b, CaseSensitivity::Sensitive) < 0;
  }));

  window_.reset();
  // Stores a key path in place of the field's current name. The new controller must read it as the
  // provider field and list the documents in exactly the same order, ties included.
  UserDefaults::standard().setValue(kSortByFieldDefaultsKey, Value("qyContact.title"));
  open();
  EXPECT_EQ(list()->sortByField(), sort_field::kProvider);
  EXPECT_TRUE(list()->sortAscending());
  EXPECT_EQ(listedUids(), sorted);
}

TEST_F(SortingTest, TheDumpListsTheNodeInTheStoredOrderThroughTheProgram) {
  addThree();
  addDocument("d", {{"date", day(0)}, {"star", Value(true)}});
  // The package is opened by another process next, so the test gives up its own library first.
  library_->close();
  library_.reset();
  // Runs the program once and returns its output as one uid per line, without the empty piece
  // after the last newline. The extra arguments go before --quit.
  const auto dump = [&](const QStringList& extra) {
    QProcess program;
    program.start(QStringLiteral(QUILLDESK_PROGRAM),
                  QStringList{"--open", package_.path(), "--dump-list"} + extra + QStringList{"--quit"});
    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    return QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  };
  EXPECT_EQ(dump({}), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(dump({"--node", tree_uid::kStarred}), (QStringList{"c", "d"}));
  // The setting reaches the program through the stored defaults, not its arguments. Ascending puts
  // d at day(0) before c at day(1).
  UserDefaults::standard().setValue(kSortAscendingDefaultsKey, Value(true));
  EXPECT_EQ(dump({"--node", tree_uid::kStarred}), (QStringList{"d", "c"}));
  QProcess unknown;
  unknown.start(QStringLiteral(QUILLDESK_PROGRAM), {"--open", package_.path(), "--dump-list", "--node", "x/y", "--quit"});
  ASSERT_TRUE(unknown.waitForFinished(60000));
  EXPECT_EQ(unknown.exitCode(), 1);
  // Opened again so that library_ is set when TearDown runs.
  library_ = openLibrary(package_);
}

}  // namespace
}  // namespace qd::testing
