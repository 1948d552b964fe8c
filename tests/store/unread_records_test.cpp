// Fetches of many rows give records that read their stored values on first use: the values,
// the order and the windows must be those of a fetch that reads every row at once.

#include "store_fixture.h"

namespace qd {
namespace {

constexpr int kDocuments = 1100;

QString uidOf(int i) { return QString("D%1").arg(i, 4, 10, QChar('0')); }
QString contentOf(int i) { return QString("text of document %1").arg(i); }

class UnreadRecordsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (int i = 0; i < kDocuments; ++i) {
      RecordPtr document = insertDocument(uidOf(i), QString("title %1").arg(i));
      document->setKVOPrimitiveValue("content", contentOf(i));
      document->setKVOPrimitiveValue("star", i % 3 == 0);
    }
    ASSERT_TRUE(qySaveAndHandleError(*context_));
    context_->undoManager()->removeAllActions();
  }

  // The documents with a number below `count`, newest uid first, in the window.
  std::vector<RecordPtr> fetchBelow(ObjectContext& context, int count, int limit = 0, int offset = 0) {
    FetchRequest request("DocumentSchema");
    request.predicate = Predicate::format("uid < %@", {uidOf(count)});
    request.sortDescriptors = {{"uid", false}};
    request.fetchLimit = limit;
    request.fetchOffset = offset;
    StoreError error;
    auto records = context.execute(request, &error);
    EXPECT_TRUE(records) << error.message.toStdString();
    return records.value_or(std::vector<RecordPtr>{});
  }
};

struct Window {
  int count;  // documents matched
  int limit;
  int offset;
};

class UnreadRecordsWindowTest : public UnreadRecordsTest, public ::testing::WithParamInterface<Window> {};

// Around the number of rows read with the fetch and the number read together later.
TEST_P(UnreadRecordsWindowTest, FetchGivesTheRowsInOrderWithTheirStoredValues) {
  const Window window = GetParam();
  reopen();  // nothing registered yet: every record is made by the fetch
  const std::vector<RecordPtr> records = fetchBelow(*context_, window.count, window.limit, window.offset);
  std::vector<int> expected;
  for (int i = window.count - 1 - window.offset; i >= 0; --i)
    if (window.limit == 0 || static_cast<int>(expected.size()) < window.limit) expected.push_back(i);
  ASSERT_EQ(records.size(), expected.size());
  // Read from the last one first, so that later groups are read before earlier ones.
  for (size_t k = records.size(); k-- > 0;) {
    const int i = expected[k];
    EXPECT_EQ(records[k]->primitiveValue("uid"), Value(uidOf(i))) << k;
    EXPECT_EQ(records[k]->primitiveValue("title"), Value(QString("title %1").arg(i))) << k;
    EXPECT_EQ(records[k]->primitiveValue("star"), Value(i % 3 == 0)) << k;
    EXPECT_EQ(records[k]->primitiveValue("content"), Value(contentOf(i))) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, UnreadRecordsWindowTest,
                         ::testing::Values(Window{0, 0, 0}, Window{1, 0, 0}, Window{64, 0, 0}, Window{65, 0, 0},
                                           Window{600, 0, 0}, Window{kDocuments, 0, 0}, Window{kDocuments, 64, 0},
                                           Window{kDocuments, 65, 0}, Window{kDocuments, 700, 10},
                                           Window{kDocuments, 0, 1000}, Window{kDocuments, 0, 1036},
                                           Window{kDocuments, 5, 1098}, Window{kDocuments, 0, kDocuments}));

struct SortCase {
  const char* name;
  std::vector<SortDescriptor> sort;
};

class UnreadRecordsSortTest : public UnreadRecordsTest, public ::testing::WithParamInterface<SortCase> {};

// Without a limit the rows are ordered from their sort values here, with one SQL orders them:
// both orders must be the same, ties and unset values included.
TEST_P(UnreadRecordsSortTest, OrderingHereGivesTheOrderOfSql) {
  const char* const kTitles[] = {"Äpfel", "apfel", "Apfel", "Zebra", "zebra", "Öl", "oel", "", "title 5", "Title 5"};
  int n = 0;
  for (const char* title : kTitles) insertDocument(QString("T%1").arg(n++), QString::fromUtf8(title));
  insertDocument("T-unset");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  FetchRequest request("DocumentSchema");
  request.sortDescriptors = GetParam().sort;
  std::vector<ObjectId> orders[2];
  for (int limited = 0; limited < 2; ++limited) {
    request.fetchLimit = limited ? kDocuments * 2 : 0;
    request.fetchOffset = 3;
    auto records = context_->execute(request, nullptr);
    ASSERT_TRUE(records);
    for (const RecordPtr& record : *records) orders[limited].push_back(record->objectId());
  }
  EXPECT_EQ(orders[0].size(), static_cast<size_t>(kDocuments + n + 1 - 3));
  EXPECT_EQ(orders[0], orders[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Sorts, UnreadRecordsSortTest,
    ::testing::Values(SortCase{"TitlePlain", {{"title"}}},
                      SortCase{"TitleLocalized", {{"title", true, SortDescriptor::Comparison::Localized}}},
                      SortCase{"TitleCaseless",
                               {{"title", false, SortDescriptor::Comparison::LocalizedCaseInsensitive}}},
                      SortCase{"StarThenTitle", {{"star", false}, {"title", true}}},
                      SortCase{"StarOnly", {{"star"}}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(UnreadRecordsTest, AFetchGivesTheRecordsTheContextHolds) {
  const std::vector<RecordPtr> first = fetchBelow(*context_, kDocuments);
  const std::vector<RecordPtr> second = fetchBelow(*context_, kDocuments);
  ASSERT_EQ(first.size(), second.size());
  for (size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(first[k], second[k]);
    EXPECT_EQ(context_->existingObject(first[k]->objectId()), first[k]);
  }
}

// A fetch gives the stored state, also for records read before another connection saved.
TEST_F(UnreadRecordsTest, AFetchAfterAnotherConnectionSavedGivesItsValues) {
  std::vector<RecordPtr> records = fetchBelow(*context_, kDocuments);
  ASSERT_EQ(records[900]->primitiveValue("title"), Value(QString("title 199")));
  auto other = createManagedObjectContext(path());
  RecordPtr theirs = other->existingObject(records[900]->objectId());
  theirs->setKVOPrimitiveValue("title", QString("theirs"));
  ASSERT_TRUE(qySaveAndHandleError(*other));
  records = fetchBelow(*context_, kDocuments);
  EXPECT_EQ(records[900]->primitiveValue("title"), Value(QString("theirs")));
  // Saved on the version read, the next change conflicts with nothing.
  records[900]->setKVOPrimitiveValue("title", QString("mine"));
  EXPECT_FALSE(context_->save());
}

// A fetch asked to read its rows' values gives them as they were at the fetch; by default a
// record reads the row as it is at its first use.
TEST_F(UnreadRecordsTest, AFetchThatReadsItsValuesGivesTheStateAtTheFetch) {
  for (const bool onFirstUse : {false, true}) {
    FetchRequest request("DocumentSchema");
    request.sortDescriptors = {{"uid"}};
    request.valuesOnFirstUse = onFirstUse;
    const int i = onFirstUse ? 801 : 800;
    const std::vector<RecordPtr> records = context_->execute(request, nullptr).value_or(std::vector<RecordPtr>{});
    ASSERT_EQ(records.size(), static_cast<size_t>(kDocuments));
    auto other = createManagedObjectContext(path());
    other->existingObject(records[i]->objectId())->setKVOPrimitiveValue("title", QString("theirs"));
    ASSERT_TRUE(qySaveAndHandleError(*other));
    EXPECT_EQ(records[i]->primitiveValue("title"), Value(onFirstUse ? QString("theirs") : QString("title %1").arg(i)))
        << onFirstUse;
  }
}

TEST_F(UnreadRecordsTest, RecordsStayReadableWhenTheirContextGoesAway) {
  std::vector<RecordPtr> fromChild;
  {
    auto child = context_->newChildContext();
    child->performAndWait([&] { fromChild = fetchBelow(*child, kDocuments); });
  }
  std::vector<RecordPtr> fromMain = fetchBelow(*context_, kDocuments);
  context_.reset();
  ASSERT_EQ(fromChild.size(), static_cast<size_t>(kDocuments));
  ASSERT_EQ(fromMain.size(), static_cast<size_t>(kDocuments));
  for (size_t k = 0; k < fromChild.size(); ++k) {
    const QString title = QString("title %1").arg(kDocuments - 1 - static_cast<int>(k));
    EXPECT_EQ(fromChild[k]->context(), nullptr);
    EXPECT_EQ(fromChild[k]->primitiveValue("title"), Value(title)) << k;
    EXPECT_EQ(fromMain[k]->primitiveValue("title"), Value(title)) << k;
  }
}

// Read on first use, a record shows what its context sees then: the parent's unsaved changes too.
TEST_F(UnreadRecordsTest, ARecordReadLaterCarriesTheParentsUnsavedChanges) {
  auto child = context_->newChildContext();
  std::vector<RecordPtr> inChild;
  child->performAndWait([&] { inChild = fetchBelow(*child, kDocuments); });
  RecordPtr parents = context_->existingObject(inChild[700]->objectId());
  parents->setKVOPrimitiveValue("title", QString("changed in parent"));
  Value title, uid;
  child->performAndWait([&] {
    title = inChild[700]->primitiveValue("title");
    uid = inChild[700]->primitiveValue("uid");
  });
  EXPECT_EQ(title, Value(QString("changed in parent")));
  EXPECT_EQ(uid, Value(uidOf(kDocuments - 1 - 700)));
}

// Changes and deletions of records not read yet report, save and undo their stored values.
TEST_F(UnreadRecordsTest, ChangingAndDeletingRecordsNotReadYetKeepsTheirStoredValues) {
  std::vector<ChangeNotification> notifications;
  context_->addChangeObserver([&](const ChangeNotification& n) { notifications.push_back(n); });
  std::vector<RecordPtr> records = fetchBelow(*context_, kDocuments);
  const ObjectId changedId = records[600]->objectId(), deletedId = records[1000]->objectId();
  records[600]->setKVOPrimitiveValue("title", QString("changed"));
  context_->deleteObject(records[1000]);
  context_->processPendingChanges();
  ASSERT_EQ(notifications.size(), 1u);
  ASSERT_EQ(notifications[0].updated.size(), 1u);
  EXPECT_EQ(notifications[0].updated[0].previousValues,
            (std::map<QString, Value>{{"title", Value(QString("title 499"))}}));
  ASSERT_TRUE(qySaveAndHandleError(*context_));

  records.clear();
  reopen();
  EXPECT_EQ(context_->existingObject(changedId)->primitiveValue("title"), Value(QString("changed")));
  EXPECT_EQ(context_->existingObject(changedId)->primitiveValue("content"), Value(contentOf(499)));
  EXPECT_EQ(context_->existingObject(deletedId), nullptr);
}

TEST_F(UnreadRecordsTest, UndoingTheDeletionOfARecordNotReadYetBringsItBackWhole) {
  std::vector<RecordPtr> records = fetchBelow(*context_, kDocuments);
  const ObjectId id = records[1000]->objectId();
  context_->deleteObject(records[1000]);
  context_->processPendingChanges();
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  context_->undoManager()->undo();
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  records.clear();
  reopen();
  RecordPtr back = context_->existingObject(id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->primitiveValue("title"), Value(QString("title 99")));
  EXPECT_EQ(back->primitiveValue("content"), Value(contentOf(99)));
}

}  // namespace
}  // namespace qd
