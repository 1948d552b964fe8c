/*
 * Tests how a main context and its children share records: change reports, unsaved values laid
 * over stored rows, saves from child to parent, undo, and the marking of synced changes. The
 * fixture collects the main context's reports in a list that the tests clear and read. A child
 * works on its own queue, through perform, which returns at once, or performAndWait, which blocks.
 * Its save hands the changes to the parent on the main thread, so the tests keep the event loop
 * turning meanwhile. After child->save() the changes still wait in the parent; qySaveToParent
 * leaves the parent saved as well.
 */
#include "platform/kit/serial_queue.h"
#include "store_fixture.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace qd {
namespace {

class ContextTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Must follow the base SetUp, which provides context_. Each report is copied whole, with the
    // records it names, so the list keeps those records alive.
    observer_ = context_->addChangeObserver([this](const ChangeNotification& n) { notifications_.push_back(n); });
  }
  // Kept so that a test can take the observer off again when those held records would get in its
  // way.
  int observer_ = 0;
  std::vector<ChangeNotification> notifications_;
};

TEST_F(ContextTest, ChangesAreReportedWhenProcessedWithKeysAndPreviousValuesBeforeAnySave) {
  RecordPtr kept = insertDocument("A", "old title");
  RecordPtr dropped = insertDocument("B");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Drops what was reported for the two inserts, so that entry 0 below is the batch of edits.
  notifications_.clear();

  kept->setKVOPrimitiveValue("title", QString("new title"));
  kept->setKVOPrimitiveValue("title", QString("newer title"));
  kept->setKVOPrimitiveValue("star", true);
  context_->deleteObject(dropped);
  RecordPtr added = insertDocument("C");
  // The event loop has not run since the edits, so nothing has been processed yet.
  EXPECT_TRUE(notifications_.empty());
  context_->processPendingChanges();

  ASSERT_EQ(notifications_.size(), 1u);
  const ChangeNotification& n = notifications_[0];
  ASSERT_EQ(n.inserted.size(), 1u);
  EXPECT_EQ(n.inserted[0].record, added);
  ASSERT_EQ(n.updated.size(), 1u);
  EXPECT_EQ(n.updated[0].record, kept);
  // Two edits of the title make one entry, which holds the value before the first of them, not the
  // "new title" in between. The star was never set, so its previous value is a missing one.
  EXPECT_EQ(n.updated[0].previousValues, (std::map<QString, Value>{{"title", "old title"}, {"star", Value()}}));
  ASSERT_EQ(n.deleted.size(), 1u);
  EXPECT_EQ(n.deleted[0].record, dropped);
  EXPECT_FALSE(n.fromSync);
}

TEST_F(ContextTest, TheMainContextProcessesItsChangesOnTheNextTurnOfTheEventLoop) {
  insertDocument("A");
  // Nothing here asks for processing: the wait turns the event loop, and that alone must bring the
  // report.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !notifications_.empty(); }, 5000));
}

TEST_F(ContextTest, SilentSettersAndUnchangedValuesRaiseNoNotification) {
  RecordPtr document = insertDocument("A", "title");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  notifications_.clear();
  // Three writes that must stay out of the reports: one made silently, one of the value already
  // there, and one of nothing over nothing.
  document->setSilentPrimitiveValue("notes", QString("quiet"));
  document->setKVOPrimitiveValue("title", QString("title"));
  document->setKVOPrimitiveValue("paymentDate", Value());
  context_->processPendingChanges();
  EXPECT_TRUE(notifications_.empty());
  // The silent value is saved all the same.
  EXPECT_TRUE(context_->hasChanges());
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // The record is let go before reopening, so that the value compared below is read from the
  // store.
  document.reset();
  reopen();
  EXPECT_EQ(fetchAll("DocumentSchema")[0]->primitiveValue("notes"), Value("quiet"));
}

TEST_F(ContextTest, SettingAValueToNoneNotifiesOnce) {
  RecordPtr document = insertDocument("A", "title");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  notifications_.clear();
  document->setKVOPrimitiveValue("title", Value());
  // Null over an already missing value is no further change, and the value still reads as missing
  // afterwards.
  document->setKVOPrimitiveValue("title", Value::null());
  context_->processPendingChanges();
  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_EQ(notifications_[0].updated[0].previousValues, (std::map<QString, Value>{{"title", "title"}}));
  EXPECT_TRUE(document->primitiveValue("title").isMissing());
}

TEST_F(ContextTest, OneRecordObjectPerIdInAContext) {
  RecordPtr document = insertDocument("A");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Compares pointers, not contents: fetching and looking up by id must both hand out the object
  // that already exists, or edits to one copy would be unseen in the other.
  EXPECT_EQ(fetchAll("DocumentSchema")[0], document);
  EXPECT_EQ(context_->existingObject(document->objectId()), document);
}

TEST_F(ContextTest, AChildFetchSeesTheParentsUnsavedState) {
  RecordPtr saved = insertDocument("SAVED", "stored");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  saved->setKVOPrimitiveValue("title", QString("changed in parent"));
  RecordPtr unsaved = insertDocument("UNSAVED", "new in parent");
  auto child = context_->newChildContext();
  std::vector<QString> titles;
  RecordPtr childCopy;
  child->performAndWait([&] {
    FetchRequest request("DocumentSchema");
    request.sortDescriptors = {{"title"}};
    auto records = child->execute(request, nullptr);
    for (const RecordPtr& r : *records) titles.push_back(r->primitiveValue("title").toString());
    childCopy = child->existingObject(unsaved->objectId());
  });
  // The order shows that sorting uses the unsaved title: by its stored title, "stored", the first
  // record would come after "new in parent".
  EXPECT_EQ(titles, (std::vector<QString>{"changed in parent", "new in parent"}));
  ASSERT_TRUE(childCopy);
  // The child has its own object for the same id; contexts do not share record objects.
  EXPECT_NE(childCopy, unsaved);
}

struct OverlaidFetch {
  const char* predicate;
  QStringList expected;  // uid=title, sorted
};

// Unsaved rows of both levels over stored ones, fetched and counted in the child: rows whose
// changes the predicate reads are judged by their unsaved values, the others as stored,
// and every row carries its unsaved values.
TEST_F(ContextTest, ChildFetchesAndCountsJudgeEveryUnsavedRow) {
  // The stored state is A to E with titles "a" to "e", none archived. The parent and then the
  // child lay their unsaved changes over it.
  for (const char* uid : {"A", "B", "C", "D", "E"}) {
    RecordPtr record = insertDocument(uid, QString(uid).toLower());
    record->setKVOPrimitiveValue("archived", false);
  }
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  const auto stored = [&](const char* uid) {
    const Predicate byUid = Predicate::compare("uid", ComparisonOperator::Equal, QString(uid));
    return fetchAll("DocumentSchema", byUid).at(0);
  };
  // The child finds its own copies by id, so the ids are gathered here, before the parent changes
  // anything.
  std::map<QString, ObjectId> ids;
  for (const char* uid : {"A", "C", "D"}) ids[uid] = stored(uid)->objectId();
  // The parent's layer: A is retitled, B deleted and G added, all unsaved.
  stored("A")->setKVOPrimitiveValue("title", QString("a2"));
  context_->deleteObject(stored("B"));
  insertDocument("G", "g")->setKVOPrimitiveValue("archived", false);
  auto child = context_->newChildContext();
  child->performAndWait([&] {
    const auto inChild = [&](const char* uid) { return child->existingObject(ids.at(uid)); };
    // The child's layer: C and A become archived, D is retitled, H is added, and J is added and
    // dropped again. A now carries a title from the parent and a flag from the child, so both
    // layers have to be combined.
    inChild("C")->setKVOPrimitiveValue("archived", true);
    inChild("D")->setKVOPrimitiveValue("title", QString("d2"));
    inChild("A")->setKVOPrimitiveValue("archived", true);
    RecordPtr inserted = child->insertNewObject("DocumentSchema");
    inserted->setKVOPrimitiveValue("uid", QString("H"));
    inserted->setKVOPrimitiveValue("title", QString("h"));
    inserted->setKVOPrimitiveValue("archived", false);
    RecordPtr dropped = child->insertNewObject("DocumentSchema");  // made and dropped unsaved
    dropped->setKVOPrimitiveValue("uid", QString("J"));
    dropped->setKVOPrimitiveValue("archived", false);
    child->deleteObject(dropped);
  });

  // For "archived == NO", A and C drop out by the child's flag and B by the parent's deletion,
  // though all three rows are stored as not archived; D, E, G and H remain. The last predicate
  // matches only the stored titles of A and D, both since changed, so it must find nothing. J and
  // the unknown Z never appear.
  const std::vector<OverlaidFetch> cases = {
      {"archived == NO", {"D=d2", "E=e", "G=g", "H=h"}},
      {"uid IN {'A', 'B', 'C', 'D', 'G', 'H', 'J', 'Z'}", {"A=a2", "C=c", "D=d2", "G=g", "H=h"}},
      {"TRUEPREDICATE", {"A=a2", "C=c", "D=d2", "E=e", "G=g", "H=h"}},
      {"title == 'd2'", {"D=d2"}},
      {"title == 'd' OR title == 'a'", {}},
  };
  for (const OverlaidFetch& fetch : cases) {
    FetchRequest request("DocumentSchema");
    request.predicate = Predicate::format(fetch.predicate);
    QStringList found;
    std::optional<int64_t> counted;
    child->performAndWait([&] {
      const auto records = child->execute(request, nullptr);
      for (const RecordPtr& record : records.value())
        found << record->primitiveValue("uid").toString() + "=" + record->primitiveValue("title").toString();
      // Counting does not go through the fetched records, so it is held to the same expectation
      // separately.
      counted = child->count(request, nullptr);
    });
    // No order was asked for, so the results are sorted to match the table.
    found.sort();
    EXPECT_EQ(found, fetch.expected) << fetch.predicate;
    EXPECT_EQ(counted, fetch.expected.size()) << fetch.predicate;
  }
}

TEST_F(ContextTest, AChildSavePushesIntoTheParentWhichReportsTheChanges) {
  RecordPtr existing = insertDocument("A", "before");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  notifications_.clear();
  auto child = context_->newChildContext();
  std::optional<StoreError> error;
  ObjectId insertedId;
  child->performAndWait([&] {
    RecordPtr mine = child->existingObject(existing->objectId());
    mine->setKVOPrimitiveValue("title", QString("after"));
    RecordPtr added = child->insertNewObject("DocumentSchema");
    added->setKVOPrimitiveValue("uid", QString("B"));
    // The id given in the child must still name the record once it is in the parent, which is
    // checked below.
    insertedId = added->objectId();
  });
  // performAndWait blocks its caller, and the main thread has to stay free to take in the changes.
  // So a second thread does the blocking while qWaitFor turns the event loop here.
  std::thread saver([&] { child->performAndWait([&] { error = child->save(); }); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications_.empty(); }, 5000));
  saver.join();
  EXPECT_FALSE(error);
  // The parent's existing object is updated in place; nobody has to fetch it again.
  EXPECT_EQ(existing->primitiveValue("title"), Value("after"));
  ASSERT_EQ(notifications_.back().inserted.size(), 1u);
  EXPECT_EQ(notifications_.back().inserted[0].record->objectId(), insertedId);
  EXPECT_EQ(notifications_.back().updated[0].previousValues, (std::map<QString, Value>{{"title", "before"}}));
  EXPECT_TRUE(context_->hasChanges());  // pushed, not yet stored
}

// What a child's save updates in the parent is reported there as the child set it: keys set
// silently stay out of the report but are saved, and a value set back to the parent's is no change.
TEST_F(ContextTest, AMergedUpdateReportsOnlyTheKeysTheChildSetWithNotification) {
  RecordPtr existing = insertDocument("A", "stored");
  existing->setKVOPrimitiveValue("star", true);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  notifications_.clear();
  // Read instead of assumed, since the report must give whatever stood there before, whether
  // missing or false.
  const Value confirmedBefore = existing->primitiveValue("confirmed");
  auto child = context_->newChildContext();
  child->performAndWait([&] {
    RecordPtr mine = child->existingObject(existing->objectId());
    mine->setKVOPrimitiveValue("title", QString("child's"));
    mine->setSilentPrimitiveValue("content", QString("silent text"));
    // Off and on again ends at the parent's own value, so the star must not appear among the
    // reported keys.
    mine->setKVOPrimitiveValue("star", false);
    mine->setKVOPrimitiveValue("star", true);
    mine->setKVOPrimitiveValue("confirmed", true);
  });
  std::thread saver([&] { child->performAndWait([&] { EXPECT_FALSE(child->save()); }); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications_.empty(); }, 5000));
  saver.join();
  ASSERT_EQ(notifications_.size(), 1u);
  ASSERT_EQ(notifications_[0].updated.size(), 1u);
  // The silently set content is absent here, yet it is among the values checked after reopening:
  // silence affects the report, not what is saved.
  EXPECT_EQ(notifications_[0].updated[0].previousValues,
            (std::map<QString, Value>{{"title", "stored"}, {"confirmed", confirmedBefore}}));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  existing.reset();
  child.reset();
  reopen();
  const auto stored = fetchAll("DocumentSchema", Predicate::format("uid == %@", {"A"}));
  ASSERT_EQ(stored.size(), 1u);
  for (const auto& [key, value] : std::map<QString, Value>{
           {"title", "child's"}, {"content", "silent text"}, {"star", true}, {"confirmed", true}})
    EXPECT_EQ(stored[0]->primitiveValue(key), value) << key.toStdString();
}

// A child without observers notes no report; one with an observer reports as the main context does.
TEST_F(ContextTest, AChildReportsItsChangesToItsObserversAndPushesThemWholeWithoutAny) {
  RecordPtr kept = insertDocument("A", "before");
  RecordPtr dropped = insertDocument("B");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Both rounds use the same store. The observed one deletes B, so the second has only an update
  // and an insert to make.
  for (const bool observed : {true, false}) {
    SCOPED_TRACE(observed ? "observed child" : "child without observers");
    notifications_.clear();
    auto child = context_->newChildContext();
    std::vector<ChangeNotification> childReports;
    if (observed) child->addChangeObserver([&](const ChangeNotification& n) { childReports.push_back(n); });
    const QString title = observed ? "observed" : "unobserved";
    ObjectId insertedId;
    child->performAndWait([&] {
      child->existingObject(kept->objectId())->setKVOPrimitiveValue("title", title);
      if (observed) child->deleteObject(child->existingObject(dropped->objectId()));
      RecordPtr added = child->insertNewObject("DocumentSchema");
      added->setKVOPrimitiveValue("uid", title);
      insertedId = added->objectId();
      child->deleteObject(child->insertNewObject("DocumentSchema"));  // never saved
    });
    if (observed) {
      // The child's report has arrived by the time performAndWait returns, without an explicit
      // call to process changes. The record made and deleted within the block is in neither the
      // inserted nor the deleted list.
      ASSERT_EQ(childReports.size(), 1u);
      ASSERT_EQ(childReports[0].inserted.size(), 1u);
      EXPECT_EQ(childReports[0].inserted[0].record->objectId(), insertedId);
      ASSERT_EQ(childReports[0].updated.size(), 1u);
      EXPECT_EQ(childReports[0].updated[0].previousValues, (std::map<QString, Value>{{"title", "before"}}));
      ASSERT_EQ(childReports[0].deleted.size(), 1u);
      EXPECT_EQ(childReports[0].deleted[0].record->objectId(), dropped->objectId());
    }
    std::optional<StoreError> error;
    std::thread saver([&] { child->performAndWait([&] { error = child->save(); }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications_.empty(); }, 5000));
    saver.join();
    EXPECT_FALSE(error);
    EXPECT_EQ(kept->primitiveValue("title"), Value(title));
    ASSERT_EQ(notifications_.back().inserted.size(), 1u);
    EXPECT_EQ(notifications_.back().inserted[0].record->objectId(), insertedId);
    EXPECT_EQ(notifications_.back().deleted.size(), observed ? 1u : 0u);
    // Stores this round's changes, so that the next child starts from a parent with nothing
    // pending.
    ASSERT_TRUE(qySaveAndHandleError(*context_));
  }
  // A and B at first, one insert in each of the two rounds, less B: 2 + 2 - 1 = 3.
  EXPECT_EQ(context_->count(FetchRequest("DocumentSchema"), nullptr), 3);
}

TEST_F(ContextTest, ChildSavesFromFourThreadsGoThroughSafeDatabaseWithoutDeadlock) {
  constexpr int kThreads = 4, kSavesPerThread = 10;
  std::vector<std::unique_ptr<ObjectContext>> children;
  for (int t = 0; t < kThreads; ++t) children.push_back(context_->newChildContext());
  std::atomic<int> finished{0};
  for (int t = 0; t < kThreads; ++t) {
    // The work gets a plain pointer; the vector keeps the child alive until all four have
    // finished.
    ObjectContext* child = children[t].get();
    child->perform([child, t, &finished] {
      for (int i = 0; i < kSavesPerThread; ++i) {
        RecordPtr r = child->insertNewObject("DocumentSchema");
        r->setKVOPrimitiveValue("uid", QString("T%1-%2").arg(t).arg(i));
        qySaveToParent(*child);
      }
      ++finished;
    });
  }
  // The four queues save at the same time and each save needs the main thread, so this wait is
  // what lets them move on. A deadlock shows up as a timeout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished == kThreads; }, 20000));
  EXPECT_FALSE(context_->hasChanges());
  reopen();
  // Counted after reopening, so all 4 × 10 = 40 inserts must have reached the store, none lost
  // between competing saves.
  EXPECT_EQ(qyCount(*context_, "DocumentSchema", std::nullopt), kThreads * kSavesPerThread);
  children.clear();
}

// Dropping a child waits for its work, which meanwhile is still on the child's queue: what it
// asks of the child is checked against that queue, and what it performs there runs too.
TEST_F(ContextTest, AChildDroppedWhileItsWorkRunsKeepsItsQueueUntilThatWorkEnds) {
  auto child = context_->newChildContext();
  // The work cannot go through the unique_ptr, which the main thread resets while the work is
  // still running.
  ObjectContext* running = child.get();
  std::atomic<bool> started{false};
  bool onQueue = false, followUpOnQueue = false;  // written on the child's queue, read once it ended
  running->perform([&] {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the child is dropped meanwhile
    onQueue = running->isOnContextQueue();
    running->perform([&] { followUpOnQueue = running->isOnContextQueue(); });
  });
  while (!started) std::this_thread::yield();
  // Returns only once the work and its follow-up have run. That is why the two plain flags can be
  // read right after it without being atomic.
  child.reset();
  EXPECT_TRUE(onQueue);
  EXPECT_TRUE(followUpOnQueue);
}

TEST_F(ContextTest, OneUndoRevertsABatchOfFiveChildSavedInserts) {
  VXUndoManager* undo = context_->undoManager();
  auto child = context_->newChildContext();
  std::atomic<bool> done{false};
  // Everything saved until endLongGroup becomes a single undo step, although the child saves five
  // times.
  undo->beginLongGroup();
  // Uses perform, since its saves need the main thread, which goes on to turn the event loop in
  // the wait below.
  child->perform([&] {
    for (int i = 0; i < 5; ++i) {
      child->insertNewObject("DocumentSchema")->setKVOPrimitiveValue("uid", QString("IMPORT%1").arg(i));
      qySaveToParent(*child);
    }
    done = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
  EXPECT_FALSE(undo->canUndo());  // disabled while the import runs
  undo->endLongGroup();
  ASSERT_EQ(qyCount(*context_, "DocumentSchema", std::nullopt), 5);
  ASSERT_TRUE(undo->canUndo());
  EXPECT_EQ(undo->undoActionName(), "Import");

  // Takes back all five inserts at once, before anything is saved.
  undo->undo();
  EXPECT_EQ(qyCount(*context_, "DocumentSchema", std::nullopt), 0);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Saving the result of an undo adds no undo step of its own, and it leaves the redo available.
  EXPECT_FALSE(undo->canUndo());
  undo->redo();
  EXPECT_EQ(qyCount(*context_, "DocumentSchema", std::nullopt), 5);
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  reopen();
  EXPECT_EQ(qyCount(*context_, "DocumentSchema", std::nullopt), 5);
}

TEST_F(ContextTest, UndoRestoresUpdatedAndDeletedRecords) {
  RecordPtr a = insertDocument("A", "first");
  RecordPtr b = insertDocument("B", "second");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Forgets the inserts, so that the undo below concerns only the edit and the deletion.
  context_->undoManager()->removeAllActions();
  a->setKVOPrimitiveValue("title", QString("changed"));
  context_->deleteObject(b);
  // Processes both changes together, so a single undo call brings back the title and the record.
  context_->processPendingChanges();
  // The undo comes after the changes are stored, so B no longer has a row and has to be put back
  // with its values.
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  context_->undoManager()->undo();
  EXPECT_EQ(a->primitiveValue("title"), Value("first"));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  a.reset();
  b.reset();
  reopen();
  auto records = fetchAll("DocumentSchema", Predicate::format("uid == %@", {"B"}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->primitiveValue("title"), Value("second"));
}

// A large import's records are not kept alive by its undo: the undo knows them by id.
TEST_F(ContextTest, UndoHoldsNoRecordItInsertedOrUpdated) {
  context_->removeObserver(observer_);  // the fixture's observer keeps every report
  RecordPtr kept = insertDocument("K", "kept");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  // Leaves the insert of N and the edit of K as all there is to undo.
  context_->undoManager()->removeAllActions();
  std::weak_ptr<Record> inserted, updated;
  {
    RecordPtr record = insertDocument("N", "new");
    inserted = record;
    kept->setKVOPrimitiveValue("title", QString("edited"));
    updated = kept;
    // From here on the test holds K only weakly, as it will N at the end of the block.
    kept.reset();
    ASSERT_TRUE(qySaveAndHandleError(*context_));
  }
  // The test's own references are gone and the changes are saved, so an undo step that held record
  // pointers would keep these alive.
  EXPECT_TRUE(inserted.expired());
  EXPECT_TRUE(updated.expired());
  ASSERT_TRUE(context_->undoManager()->canUndo());
  // Has to find K again by its id and remove N, with no object for either held by the test.
  context_->undoManager()->undo();
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  reopen();
  EXPECT_TRUE(fetchAll("DocumentSchema", Predicate::format("uid == %@", {"N"})).empty());
  const auto restored = fetchAll("DocumentSchema", Predicate::format("uid == %@", {"K"}));
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0]->primitiveValue("title"), Value("kept"));
}

// Undoing another device's edit would send its reversal back to every device.
TEST_F(ContextTest, ChangesSavedFromSyncAreNotUndoneButTheUsersOwnStillAre) {
  VXUndoManager* undo = context_->undoManager();
  RecordPtr a = insertDocument("A", "first");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  undo->removeAllActions();
  a->setKVOPrimitiveValue("title", QString("by the user"));
  context_->processPendingChanges();
  // The user's edit is one step; this count must not move when the synced save arrives.
  ASSERT_EQ(undo->undoCount(), 1u);

  auto child = context_->newChildContext();
  std::atomic<bool> saved{false};
  std::thread saver([&] {
    child->performAndWait([&] {
      auto records = qyFetch(*child, "DocumentSchema", Predicate::format("uid == %@", {"A"}));
      // A failed assertion inside the lambda leaves only the lambda, so the flag below is still
      // set and the main thread does not wait in vain.
      ASSERT_TRUE(records && records->size() == 1u);
      records->front()->setKVOPrimitiveValue("notes", QString("from sync"));
      child->insertNewObject("DocumentSchema")->setKVOPrimitiveValue("uid", QString("S"));
      // Set on the child around its save, and yet it is the parent's report that must come out
      // marked as synced.
      child->setApplyingSync(true);
      EXPECT_TRUE(qySaveToParent(*child));
      child->setApplyingSync(false);
    });
    saved = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.load(); }, 5000));
  saver.join();
  ASSERT_TRUE(notifications_.back().fromSync);
  EXPECT_EQ(undo->undoCount(), 1u);

  undo->undo();
  // Undo takes back the title alone. The synced notes on the same record stay, so it must restore
  // single values and not the whole record.
  EXPECT_EQ(a->primitiveValue("title"), Value("first"));
  EXPECT_EQ(a->primitiveValue("notes"), Value("from sync"));
  // A and the synced S: undo has not removed the record that came from sync.
  EXPECT_EQ(qyCount(*context_, "DocumentSchema", std::nullopt), 2);
  EXPECT_FALSE(undo->canUndo());
}

TEST_F(ContextTest, AChildSaveOfARecordDeletedInTheParentFailsAndKeepsItsChanges) {
  RecordPtr a = insertDocument("A");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  auto child = context_->newChildContext();
  // The child edits its copy before the parent deletes the record, so the conflict appears only
  // when the child saves.
  child->performAndWait([&] { child->existingObject(a->objectId())->setKVOPrimitiveValue("title", QString("x")); });
  context_->deleteObject(a);
  std::optional<StoreError> error;
  std::atomic<bool> saved{false};
  std::thread saver([&] {
    child->performAndWait([&] { error = child->save(); });
    saved = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return saved.load(); }, 5000));
  saver.join();
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->details.join(" ").contains("deleted in the parent"));
  bool childHasChanges = false;
  // Asked on the child's own queue, where its state belongs. The edit must still be there, so that
  // a failed save loses nothing.
  child->performAndWait([&] { childHasChanges = child->hasChanges(); });
  EXPECT_TRUE(childHasChanges);
}

TEST_F(ContextTest, AChildsMergePolicyDecidesWhatTheParentTakesOfEachUpdatedRecord) {
  RecordPtr a = insertDocument("A", "stored");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  auto child = context_->newChildContext();
  child->performAndWait([&] {
    RecordPtr mine = child->existingObject(a->objectId());
    mine->setKVOPrimitiveValue("title", QString("from child"));
    mine->setKVOPrimitiveValue("content", QString("from child"));
  });
  // Makes both sides change the title, while the content is changed by the child alone.
  a->setKVOPrimitiveValue("title", QString("from parent"));  // after the child read the record
  std::vector<Value> parentTitles;
  // The policy gets the parent's record as it is now and the child's changes keyed by attribute
  // index. Erasing an entry keeps the parent's value for that attribute; what is left in the map
  // is taken over. Here the title is refused and the content accepted.
  child->setMergePolicy([&](const Record& target, std::map<int, Value>& changes) {
    parentTitles.push_back(target.primitiveValue("title"));
    changes.erase(target.entity().indexOf(u"title"));
  });
  std::atomic<bool> saved{false};
  std::thread saver([&] {
    child->performAndWait([&] { EXPECT_FALSE(child->save()); });
    saved = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return saved.load(); }, 5000));
  saver.join();
  // One entry, because one record was updated, and it holds the parent's unsaved title, not the
  // "stored" that the child once read.
  EXPECT_EQ(parentTitles, (std::vector<Value>{Value("from parent")}));
  EXPECT_EQ(a->primitiveValue("title"), Value("from parent"));
  EXPECT_EQ(a->primitiveValue("content"), Value("from child"));
}

// Records read ahead for a child's save are the parent's own: what the parent changes in them
// afterwards is what the child's merge policy sees and what the merge changes.
TEST_F(ContextTest, RecordsReadAheadForAChildsSaveAreTheParentsLiveRecords) {
  insertDocument("A", "stored");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  reopen();  // the parent holds no record of A
  // The fetched records are gone at the end of this statement, so only the id is kept and the
  // parent has to load the record anew.
  const ObjectId id = fetchAll("DocumentSchema").front()->objectId();
  auto child = context_->newChildContext();
  std::optional<Value> policySaw;
  child->setMergePolicy([&](const Record& target, std::map<int, Value>&) { policySaw = target.primitiveValue("title"); });
  child->performAndWait([&] {
    child->existingObject(id)->setKVOPrimitiveValue("notes", QString("from the child"));
    child->readAheadInParent({id});
  });
  // Lets the parent carry out the requested read before it edits the record; otherwise the edit
  // would come first and prove nothing about records read ahead.
  QCoreApplication::processEvents();
  // Must give the very object that was read ahead. With a separate copy, the title set next would
  // be unknown to the merge.
  RecordPtr mine = context_->existingObject(id);
  mine->setKVOPrimitiveValue("title", QString("changed here"));
  std::optional<StoreError> error;
  std::thread saver([&] { child->performAndWait([&] { error = child->save(); }); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return policySaw.has_value(); }, 5000));
  saver.join();
  EXPECT_FALSE(error);
  EXPECT_EQ(*policySaw, Value("changed here"));
  // The child's notes reach the object held here, and the title set on it survives the merge.
  EXPECT_EQ(mine->primitiveValue("notes"), Value("from the child"));
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  reopen();
  RecordPtr stored = fetchAll("DocumentSchema").front();
  EXPECT_EQ(stored->primitiveValue("title"), Value("changed here"));
  EXPECT_EQ(stored->primitiveValue("notes"), Value("from the child"));
}

// A read-ahead that the parent comes to only after it closed is dropped.
TEST_F(ContextTest, AReadAheadLeftForAClosedParentIsDropped) {
  insertDocument("A");
  ASSERT_TRUE(qySaveAndHandleError(*context_));
  const ObjectId id = fetchAll("DocumentSchema").front()->objectId();
  auto child = context_->newChildContext();
  child->performAndWait([&] { child->readAheadInParent({id}); });
  child.reset();
  // The parent closes without its event loop having turned, so the requested read is still
  // waiting.
  context_.reset();
  // The waiting read comes up only now, with its context gone, and must do nothing.
  QCoreApplication::processEvents();
  reopen();
  EXPECT_EQ(fetchAll("DocumentSchema").size(), 1u);
}

TEST_F(ContextTest, ChangesAppliedWhileSyncingAreMarkedAsSuch) {
  context_->setApplyingSync(true);
  insertDocument("A");
  // Runs while the flag is still on, because the report is made here and not at the insert.
  context_->processPendingChanges();
  context_->setApplyingSync(false);
  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_TRUE(notifications_[0].fromSync);
}

}  // namespace
}  // namespace qd
