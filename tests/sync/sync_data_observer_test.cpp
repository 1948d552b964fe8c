/*
 * Checks how record changes reported by a store context become numbered transaction files in a
 * package, when the status on disk counts those files, and when a sync run is queued. Most tests
 * change records through the fixture's context, let report() push the changes to the observer,
 * then read the resulting file back by its index. The files come first and the count on disk
 * follows only after saveStore(), so the tests look at the observer's own status and at the status
 * file separately. A derived fixture replaces the sync run with a counter to test direct and
 * delayed triggers. The last two tests use the coordinated file functions alone.
 */
#include "sync/sync_data_observer.h"

#include "foundation/json.h"
#include "foundation/uid.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/schema_classes.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "sync/coordinated_file.h"
#include "sync/transaction.h"
#include "sync_record_fixture.h"
#include "sync_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::FixedClock;
using testing::LogCapture;

// A whole number of seconds in UTC, so a date stamped from the fixed clock can be compared for
// exact equality.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1780000000, QTimeZone::utc());

// A package, this device's local storage and a main context over a fresh store, with an
// observer collecting its changes.
class SyncDataObserverTest : public ::testing::Test {
 protected:
  // Leaves the observer unopened, so a test can first insert and save records that must not appear
  // in the log and then call open().
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    registerSchemaClasses();
    // The trailing slash makes this a folder URL: QUrl would otherwise replace the last path
    // segment when a relative path is resolved against it.
    packageUrl_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Books.ledra")) + QLatin1Char('/'));
    statusUrl_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("local/status-5.json")));
    // SQLite creates a missing database file but not its folder, so the folder has to exist before
    // the context is made.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("local")));
    moc_ = createManagedObjectContext(dir_.filePath(QStringLiteral("local/database-5.sqlite")));
  }

  // May be called again in one test after the observer was reset. The status is then read back
  // from disk, so the new observer has the same client id, and therefore the same folder, as the
  // one before it.
  void open() {
    // Not value_or: a new status is written where it is made.
    std::optional<SyncStatus> status = readSyncStatus(statusUrl_);
    if (!status) status = newSyncStatus(statusUrl_, packageUrl_);
    SyncObserverSetup setup{packageUrl_,
                            QStringLiteral("WORKSPACE"),
                            *status,
                            statusUrl_,
                            QStringLiteral(".dat"),
                            false};
    // Copied before the next line moves setup away; its strings must not be relied on afterwards.
    clientId_ = setup.status.localClientId;
    observer_ = std::make_unique<SyncDataObserverCRDT>(std::move(setup), *moc_, queue_);
    observer_->addObservers();
  }

  // The pointer is null when a test never called open(). A test may also have called
  // removeObservers() itself, so the observer has to accept a second call.
  void TearDown() override {
    if (observer_) observer_->removeObservers();
    observer_.reset();
  }

  // Saves the store and waits for the status that counts its files.
  void saveStore() {
    // save() gives an error or nothing, so a false result means success. ASSERT in a helper
    // returns from the helper only, and the calling test goes on.
    ASSERT_FALSE(moc_->save());
    // The status is written on the observer's queue; without the barrier a test could still read
    // the old count from disk.
    observer_->queue().barrier();
  }

  // Reports pending changes and waits for their file.
  void report() {
    // Changes made since the last call go out together: however many keys were set, one report
    // makes one file.
    moc_->processPendingChanges();
    observer_->changeLog().drain();
  }

  // Only builds the path, the file need not exist. Indexes start at 0, so after three files the
  // path for 3 is the first free one.
  QString transactionPath(int64_t index) const {
    return numberedFolderURL(observer_->localChangesFolderUrl(), index, true, QStringLiteral(".dat"))
        .toLocalFile();
  }

  // A missing or unreadable file is recorded as a failure and gives an empty array. EXPECT is used
  // because ASSERT returns without a value and does not compile in a function that has to return
  // one.
  ValueArray changesOf(int64_t index) const {
    const std::optional<QByteArray> bytes = readWholeFile(transactionPath(index));
    EXPECT_TRUE(bytes) << transactionPath(index).toStdString();
    if (!bytes) return {};
    const std::optional<DecodedTransaction> decoded = decodeTransaction(*bytes);
    EXPECT_TRUE(decoded);
    return decoded ? decoded->changes : ValueArray{};
  }

  // Reads the file, unlike changeLog().status(), which is ahead of it until the store has been
  // saved. A status that cannot be read gives -1, which no real count equals.
  int64_t localIndexOnDisk() const {
    const std::optional<SyncStatus> status = readSyncStatus(statusUrl_);
    return status ? status->localIndex : -1;
  }

  template <class T>
  std::shared_ptr<T> insert() {
    // The cast gives null if the context made a record of another class than T, so the entity name
    // and the class have to belong together.
    return std::dynamic_pointer_cast<T>(moc_->insertNewObject(T::kEntityName));
  }

  QTemporaryDir dir_;
  QUrl packageUrl_;
  QUrl statusUrl_;
  QString clientId_;
  SerialQueue queue_{QStringLiteral("test.sync.write")};
  std::unique_ptr<ObjectContext> moc_;
  // Declared after the queue and the context it is built on, so it is also destroyed before them.
  std::unique_ptr<SyncDataObserverCRDT> observer_;
};

// Records every interface notification, in order.
class PostedNotifications {
 public:
  PostedNotifications() {
    id_ =
        NotificationCenter::defaultCenter().addObserver(QString(), nullptr, [this](const Notification& note) {
          // The prefix keeps other notifications out, which lets the tests compare the whole list
          // including its order.
          if (note.name.startsWith(QLatin1String("NOTIFICATION_should"))) names.push_back(note.name);
        });
  }
  // The callback holds this object's address, so it has to be removed before names is destroyed.
  ~PostedNotifications() { NotificationCenter::defaultCenter().removeObserver(id_); }
  std::vector<QString> names;

 private:
  NotificationCenter::ObserverId id_;
};

// The result is dereferenced unchecked, so the text has to be valid JSON.
Value parsed(const char* json) { return *parseJSON(QByteArray(json)); }

TEST_F(SyncDataObserverTest, DocumentLifeBecomesConsecutiveTransactionFiles) {
  FixedClock clock(kNow);
  auto tag = insert<TagSchema>();
  ASSERT_FALSE(moc_->save());  // made before observing: not part of this log
  open();

  auto document = insert<DocumentSchema>();
  document->setQyGross(Decimal::fromString(QStringLiteral("10")));
  report();
  const QString id = document->uid();
  const int64_t created = document->date(QStringLiteral("dateCreated"))->toSecsSinceEpoch();
  // The first file of a new record carries its defaults too, although the test set only the gross
  // amount. Dates are written as whole seconds, and the archived attribute appears under the key
  // hide.
  ValueObject first{{"_deleted", Value(false)},  {"_id", Value(id)},
                    {"_type", Value("doc")},     {"_v", Value(1)},
                    {"busy", Value(false)},      {"confirmed", Value(false)},
                    {"created", Value(created)}, {"credit", Value(false)},
                    {"currency", Value("USD")},  {"gross", parsed("10")},
                    {"hide", Value(false)},      {"ocr", Value(false)},
                    {"star", Value(false)},      {"title", Value("")}};
  EXPECT_EQ(changesOf(0), (ValueArray{Value(first)}));

  document->setQyGross(Decimal::fromString(QStringLiteral("12.5")));
  report();
  // From the second file on, only the id, the type, the new version and the changed keys are
  // written.
  EXPECT_EQ(changesOf(1),
            (ValueArray{parsed(
                qPrintable(QStringLiteral(R"({"_id":"%1","_type":"doc","_v":2,"gross":12.5})").arg(id)))}));

  // Two changes before one report share one file and one version step. The tag is written as an
  // entry of its own in the tags map, not as a full list of tags.
  qySetTag(*document, tag->uid(), true);
  document->setKVOPrimitiveValue(QStringLiteral("archived"), Value(true));
  report();
  EXPECT_EQ(changesOf(2),
            (ValueArray{parsed(qPrintable(
                QStringLiteral(R"({"_id":"%1","_type":"doc","_v":3,"hide":true,"tags":{"%2":true}})")
                    .arg(id, tag->uid())))}));

  EXPECT_FALSE(QFileInfo::exists(transactionPath(3)));
  // The status counts the files once the store holds their changes.
  EXPECT_EQ(localIndexOnDisk(), 0);
  saveStore();
  EXPECT_EQ(localIndexOnDisk(), 3);
  EXPECT_EQ(syncTime(*document), 3);
  // Each key keeps the version of its own last change: gross was last set in the second report, so
  // it stays at 2 while the record is at 3.
  EXPECT_EQ(SyncHistory::of(*document).entry(QStringLiteral("gross"))->version, 2);
  EXPECT_EQ(SyncHistory::of(*document).entry(QStringLiteral("archived"))->writer, clientId_);
  // The test never sets this date; it comes from the fixed clock when the changes are collected.
  EXPECT_EQ(document->date(QStringLiteral("dateUpdated")), kNow);
}

TEST_F(SyncDataObserverTest, BookkeepingChangesWriteNothing) {
  auto document = insert<DocumentSchema>();
  ASSERT_FALSE(moc_->save());
  open();
  document->setKVOPrimitiveValue(QStringLiteral("syncTime_"), Value(int64_t{7}));
  document->setKVOPrimitiveValue(QStringLiteral("statusCode"), Value(int64_t{2}));
  document->setKVOPrimitiveValue(QStringLiteral("dateUpdated"), Value(kNow));
  report();
  EXPECT_FALSE(QFileInfo::exists(transactionPath(0)));
  EXPECT_EQ(observer_->changeLog().status().localIndex, 0);
  // The value set by hand is still there: a report with only such keys does not advance the
  // record's version.
  EXPECT_EQ(syncTime(*document), 7);
}

// A log file may go with a support request: the line of a collected change names the record
// and its changed keys, never their values.
TEST_F(SyncDataObserverTest, ChangeLogLineNamesKeysButNoValues) {
  open();
  const LogCapture log;
  auto document = insert<DocumentSchema>();
  document->setValue(QStringLiteral("content"), QStringLiteral("Invoice of Hidden Corp, VAT DE123456789"));
  document->setValue(QStringLiteral("iban"), QStringLiteral("DE89370400440532013000"));
  document->setQyGross(Decimal::fromString(QStringLiteral("4711.13")));
  report();
  const std::vector<testing::CapturedLine> lines = log.linesStartingWith(kLogInfo, QStringLiteral("Changed object: "));
  // One line per changed object, even though three keys were set on it.
  ASSERT_EQ(lines.size(), 1u);
  const QString& line = lines[0].message;
  EXPECT_TRUE(line.contains(document->uid()));
  EXPECT_TRUE(line.contains(QStringLiteral("DocumentSchema")));
  for (const char* key : {"content", "iban", "gross"}) EXPECT_TRUE(line.contains(QLatin1String(key))) << key;
  // Fragments are searched instead of whole values, so a value that is shortened or formatted
  // differently is found as well.
  for (const char* value : {"Hidden", "DE123456789", "DE89370400440532013000", "4711"})
    EXPECT_FALSE(line.contains(QLatin1String(value))) << value;
}

TEST_F(SyncDataObserverTest, RemoteChangesUpdateTheViewsButWriteNothing) {
  auto document = insert<DocumentSchema>();
  ASSERT_FALSE(moc_->save());
  open();
  PostedNotifications posted;
  moc_->setApplyingSync(true);
  document->setQyGross(Decimal::fromString(QStringLiteral("3")));
  document->setKVOPrimitiveValue(QStringLiteral("archived"), Value(true));
  // Reported while the flag is still set, so the observer sees these changes as applied by sync
  // and not as local ones.
  report();
  moc_->setApplyingSync(false);
  EXPECT_FALSE(QFileInfo::exists(transactionPath(0)));
  EXPECT_EQ(observer_->changeLog().status().localIndex, 0);
  EXPECT_EQ(syncTime(*document), 0);
  // Each view is asked to update once, although two keys changed.
  EXPECT_EQ(posted.names,
            (std::vector<QString>{"NOTIFICATION_shouldUpdateTree", "NOTIFICATION_shouldUpdateBadge",
                                  "NOTIFICATION_shouldUpdatePDFView", "NOTIFICATION_shouldCheckDocumentCount",
                                  "NOTIFICATION_shouldUpdateView"}));

  // The next local change takes index 0: remote changes moved no index.
  document->setQyGross(Decimal::fromString(QStringLiteral("4")));
  report();
  EXPECT_EQ(changesOf(0).size(), 1u);
}

TEST_F(SyncDataObserverTest, ClearedPaymentDateUpdatesTreeAndItsTableCell) {
  auto document = insert<DocumentSchema>();
  document->setQyPaymentDate(kNow);
  // Saved before observing, so the only change reported below is the clearing.
  ASSERT_FALSE(moc_->save());
  open();
  PostedNotifications posted;
  document->setQyPaymentDate(std::nullopt);
  report();
  EXPECT_EQ(posted.names,
            (std::vector<QString>{"NOTIFICATION_shouldUpdateTree", "NOTIFICATION_shouldUpdateTableCell"}));
  const ValueArray changes = changesOf(0);
  ASSERT_EQ(changes.size(), 1u);
  // The cleared date has to be written as an explicit null. Files carry only changed keys, so a
  // key left out would mean that the date had not changed.
  EXPECT_TRUE(changes[0].toObject().at(QStringLiteral("paymentDate")).isNull());
}

// A record's table cell is updated once, however many of its cell keys changed.
TEST_F(SyncDataObserverTest, EachChangedDocumentUpdatesItsTableCellOnce) {
  auto first = insert<DocumentSchema>();
  auto second = insert<DocumentSchema>();
  ASSERT_FALSE(moc_->save());
  open();
  PostedNotifications posted;
  for (const auto& document : {first, second}) {
    document->setKVOPrimitiveValue(QStringLiteral("star"), Value(true));
    document->setKVOPrimitiveValue(QStringLiteral("confirmed"), Value(true));
    document->setKVOPrimitiveValue(QStringLiteral("statusCode"), Value(int64_t{3}));
  }
  report();
  // Two documents with three changed keys each give two cell updates, not six, and one badge
  // update for the whole report.
  EXPECT_EQ(posted.names, (std::vector<QString>{"NOTIFICATION_shouldUpdateBadge", "NOTIFICATION_shouldUpdateTableCell",
                                                "NOTIFICATION_shouldUpdateTableCell"}));
}

TEST_F(SyncDataObserverTest, RemovedRecordIsWrittenAsDeletion) {
  auto document = insert<DocumentSchema>();
  ASSERT_FALSE(moc_->save());
  open();
  // Read before the removal, because the expected file has to name a record the context no longer
  // holds.
  const QString id = document->uid();
  moc_->deleteObject(document);
  report();
  // The record was saved before observing and had no version yet, so its removal is version 1. No
  // attribute values are written with it.
  EXPECT_EQ(changesOf(0),
            (ValueArray{parsed(qPrintable(
                QStringLiteral(R"({"_deleted":true,"_id":"%1","_type":"doc","_v":1})").arg(id)))}));
}

// A run that died after writing its file but before its status leaves the file ahead of
// the status; the next opening goes on after it instead of replacing it.
TEST_F(SyncDataObserverTest, OwnFileAheadOfTheStatusIsNeverOverwritten) {
  open();
  // The path depends on the observer's client folder, so it is taken before the observer is reset.
  const QString leftOver = transactionPath(0);
  observer_->removeObservers();
  observer_.reset();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(leftOver).absolutePath()));
  // An empty change list gives the reopened observer nothing to apply, and its bytes differ from
  // the file the new document makes.
  const QByteArray earlier = encodeTransaction({}, 5);
  ASSERT_TRUE(writeFileAtomically(leftOver, earlier));

  open();
  // Index 0 is taken by the file found on disk, so the next file gets 1 although the status on
  // disk still says 0.
  EXPECT_EQ(observer_->changeLog().status().localIndex, 1);
  auto document = insert<DocumentSchema>();
  report();
  EXPECT_EQ(*readWholeFile(leftOver), earlier);
  EXPECT_EQ(changesOf(1).size(), 1u);
  saveStore();
  EXPECT_EQ(localIndexOnDisk(), 2);
}

TEST_F(SyncDataObserverTest, InterruptedWriteLeavesNoTemporaryFileAfterReopening) {
  open();
  const QString folder = QFileInfo(transactionPath(0)).absolutePath();
  observer_->removeObservers();
  observer_.reset();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString temporary = folder + QStringLiteral("/.0.dat.tmp-Ab12");
  testing::writeBytes(temporary, "half a file");
  open();
  EXPECT_FALSE(QFileInfo::exists(temporary));
  // The leftover does not count as a transaction file, so index 0 is still free.
  EXPECT_EQ(observer_->changeLog().status().localIndex, 0);
}

TEST_F(SyncDataObserverTest, DuplicateCacheFollowsAssetsAndDeletion) {
  auto document = insert<DocumentSchema>();
  document->setQyAsset(QStringLiteral("asset-a"));
  document->setQyAssetOriginal(QStringLiteral("asset-o"));
  ASSERT_FALSE(moc_->save());
  open();
  testing::RecordingAssetKeys cache;
  observer_->setDuplicateCache(&cache);
  document->setQyAsset(QStringLiteral("asset-b"));
  report();
  // A changed asset is passed on as one update with both the old and the new key, so the cache can
  // drop the one and add the other.
  ASSERT_EQ(cache.updates.size(), 1u);
  EXPECT_EQ(cache.updates[0].assetUrl, QStringLiteral("asset-b"));
  EXPECT_EQ(cache.updates[0].oldAssetUrl, QStringLiteral("asset-a"));
  EXPECT_EQ(cache.updates[0].objectId, document->objectId());

  document->setKVOPrimitiveValue(QStringLiteral("deleted_"), Value(true));
  report();
  // Marking the document deleted sets both of its asset keys without an object id, which frees
  // them. Restoring it below sets both again with the id, making four calls in all.
  ASSERT_EQ(cache.sets.size(), 2u);
  EXPECT_EQ(cache.sets[0].assetUrl, QStringLiteral("asset-b"));
  EXPECT_EQ(cache.sets[1].assetUrl, QStringLiteral("asset-o"));
  EXPECT_FALSE(cache.sets[0].objectId);
  document->setKVOPrimitiveValue(QStringLiteral("deleted_"), Value(false));
  report();
  ASSERT_EQ(cache.sets.size(), 4u);
  EXPECT_EQ(cache.sets[3].objectId, document->objectId());
  // The cache is a local variable while the observer lives until TearDown, so the pointer must be
  // cleared first.
  observer_->setDuplicateCache(nullptr);
}

TEST_F(SyncDataObserverTest, FailedWriteStaysPendingAtItsIndexUntilItSucceeds) {
  open();
  const QString transactions = observer_->transactionsFolderUrl().toLocalFile();
  // The folder has to exist before it can be made read-only.
  ASSERT_TRUE(QDir().mkpath(transactions));
  auto document = insert<DocumentSchema>();
  {
    testing::ReadOnlyFolder readOnly(transactions);
    // Some users, such as root, can write in spite of the permissions; the failure cannot be
    // produced then.
    if (!readOnly.effective()) GTEST_SKIP() << "the file system lets this user write anyway";
    report();
    EXPECT_EQ(observer_->changeLog().pendingCount(), 1u);
    document->setQyGross(Decimal::fromString(QStringLiteral("1")));
    report();
    // The second change waits behind the first as an entry of its own. Merging or dropping one
    // would break the order of versions checked below.
    EXPECT_EQ(observer_->changeLog().pendingCount(), 2u);
    EXPECT_EQ(observer_->changeLog().status().localIndex, 0);
    EXPECT_EQ(localIndexOnDisk(), 0);
  }
  // The folder is writable again once the block has ended. Triggering a sync also retries the
  // waiting writes, and the barrier waits for them.
  observer_->triggerSync();
  observer_->queue().barrier();
  EXPECT_EQ(observer_->changeLog().pendingCount(), 0u);
  // The files arrive in the order of the reports: version 1 at index 0, version 2 at index 1.
  EXPECT_EQ(changesOf(0)[0].toObject().at(QStringLiteral("_v")), Value(1));
  EXPECT_EQ(changesOf(1)[0].toObject().at(QStringLiteral("_v")), Value(2));
  saveStore();
  EXPECT_EQ(localIndexOnDisk(), 2);
}

TEST_F(SyncDataObserverTest, ClosingWritesEveryCollectedChange) {
  open();
  for (int i = 0; i < 20; ++i) {
    insert<DocumentSchema>();
    moc_->processPendingChanges();
  }
  observer_->removeObservers();
  // Twenty reports take the indexes 0 to 19, so the next free index is 20.
  EXPECT_EQ(observer_->changeLog().status().localIndex, 20);
  EXPECT_TRUE(QFileInfo::exists(transactionPath(19)));
}

// The store may save right after the report: the file must be durable by then, or a crash
// would leave changes in the store that no device ever learns of.
TEST_F(SyncDataObserverTest, ChangeListIsWrittenWhenTheReportReturns) {
  open();
  insert<DocumentSchema>();
  // Calls the context directly instead of report(), whose drain() would hide a write that finishes
  // too late.
  moc_->processPendingChanges();
  EXPECT_TRUE(QFileInfo::exists(transactionPath(0)));
  EXPECT_EQ(observer_->changeLog().status().localIndex, 1);
}

// A run killed after writing its files and before its store saved them: the next opening
// applies them to the store again, and only then does the status count them.
TEST_F(SyncDataObserverTest, OwnFilesTheStoreLostAreAppliedAgainAtOpening) {
  open();
  auto kept = insert<DocumentSchema>();
  kept->setValue(QStringLiteral("title"), Value(QStringLiteral("saved")));
  report();
  saveStore();
  kept->setValue(QStringLiteral("title"), Value(QStringLiteral("written, never saved")));
  auto lost = insert<DocumentSchema>();
  lost->setQyGross(Decimal::fromString(QStringLiteral("9.5")));
  report();
  // The second report wrote file 1, but the store was not saved after it, so the count on disk
  // still covers file 0 only.
  EXPECT_EQ(localIndexOnDisk(), 1);
  const QString keptUid = kept->uid();
  const QString lostUid = lost->uid();
  // The records belong to the context that is about to be replaced, so they are released first.
  kept.reset();
  lost.reset();
  observer_.reset();  // the kill: the main context's changes never reach the store
  moc_ = createManagedObjectContext(dir_.filePath(QStringLiteral("local/database-5.sqlite")));

  open();
  observer_->queue().barrier();
  EXPECT_EQ(localIndexOnDisk(), 2);
  const auto stored = [&](const QString& uid) {
    const auto found = qyFetch(*moc_, DocumentSchema::kEntityName,
                               Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, uid));
    // Gives null unless exactly one record has the uid, so a record applied twice fails the test
    // just like a missing one.
    return found && found->size() == 1 ? std::dynamic_pointer_cast<DocumentSchema>(found->front()) : nullptr;
  };
  ASSERT_TRUE(stored(keptUid) && stored(lostUid));
  EXPECT_EQ(stored(keptUid)->title(), QStringLiteral("written, never saved"));
  EXPECT_EQ(stored(lostUid)->qyGross(), Decimal::fromString(QStringLiteral("9.5")));
  // File 0 brought the record to version 1 and file 1 to version 2; applying the file again
  // restores that version instead of counting a new change.
  EXPECT_EQ(syncTime(*stored(keptUid)), 2);
  // The changes applied again are already saved, not merely present in the context.
  EXPECT_FALSE(moc_->hasChanges());
  // Nothing of it is written again.
  EXPECT_FALSE(QFileInfo::exists(transactionPath(2)));
}

// Lazy runs need the event loop: the debouncer fires on the main thread.
void runEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    // With a time limit processEvents returns as soon as no event is left, so the short sleep
    // below keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

class SyncTriggerTest : public SyncDataObserverTest {
 protected:
  void SetUp() override {
    SyncDataObserverTest::SetUp();
    open();
    // The callback uses members of this class; TearDown resets the observer before they are
    // destroyed.
    observer_->setSyncRun([this](SyncDataObserverCRDT&, const SyncRunTag& tag) {
      tags_.push_back(tag);  // runs one at a time on the sync queue
      ++runs_;
    });
  }
  int runs() {
    // Waits for runs already queued, so the count is final for the triggers made so far.
    observer_->syncQueue().barrier();
    return runs_.load();
  }
  QUrl inTransactions(const QString& client) const {
    return QUrl::fromLocalFile(observer_->transactionsFolderUrl().toLocalFile() + client +
                               QStringLiteral("/1/0.dat"));
  }
  std::atomic<int> runs_{0};
  // Filled on the sync queue without a lock, so tests read it only after runs() has waited for
  // that queue.
  std::vector<SyncRunTag> tags_;
};

TEST_F(SyncTriggerTest, RunsAreTaggedInTheOrderTheyWereQueued) {
  LogCapture log;
  for (int i = 0; i < 3; ++i) observer_->triggerSync();
  ASSERT_EQ(runs(), 3);
  // Read after runs() has returned, when all three triggers have been logged and run.
  const auto inits = log.linesStartingWith(4, QStringLiteral("#op init "));
  ASSERT_EQ(inits.size(), 3u);
  for (int64_t nr = 0; nr < 3; ++nr) {
    const SyncRunTag& tag = tags_[size_t(nr)];
    EXPECT_EQ(tag.nr, nr);
    EXPECT_EQ(tag.uid.size(), 6);
    EXPECT_EQ(inits[size_t(nr)].message, QStringLiteral("#op init ") + tag.text());
  }
  EXPECT_NE(tags_[0].uid, tags_[1].uid);
}

TEST_F(SyncTriggerTest, BurstOfLazyRequestsGivesOneRun) {
  observer_->triggerLazySync(std::nullopt);
  // The second request comes before the first one's wait is over and starts the wait anew. At 500
  // ms there is still no run, and by 900 ms there is one, which fits a wait of 300 to 700 ms after
  // the last request.
  runEventsFor(200);
  observer_->triggerLazySync(std::nullopt);
  runEventsFor(300);
  EXPECT_EQ(runs(), 0);
  runEventsFor(400);
  EXPECT_EQ(runs(), 1);
}

TEST_F(SyncTriggerTest, DirectTriggerDropsTheWaitingLazyRequest) {
  observer_->triggerLazySync(std::nullopt);
  observer_->triggerSync();
  // Longer than the lazy wait, so a request that had not been dropped would show up as a second
  // run.
  runEventsFor(800);
  EXPECT_EQ(runs(), 1);
  observer_->triggerSync();
  observer_->triggerSync();
  // Direct triggers are not merged: one run from before plus two new ones make three.
  EXPECT_EQ(runs(), 3);
}

TEST_F(SyncTriggerTest, OnlyChangesOutsideOtherDevicesFoldersAskForARun) {
  LogCapture log;
  observer_->triggerLazySync(inTransactions(QStringLiteral("OTHERCLIENT")));
  // The skip is logged when the request is made, before any waiting.
  EXPECT_EQ(log.linesStartingWith(4, QStringLiteral("Skip changed folder: ")).size(), 1u);
  runEventsFor(700);
  EXPECT_EQ(runs(), 0);
  observer_->triggerLazySync(inTransactions(clientId_));
  runEventsFor(700);
  EXPECT_EQ(runs(), 1);
  observer_->triggerLazySync(QUrl::fromLocalFile(observer_->localFilesFolderUrl().toLocalFile() + "1/0.dat"));
  runEventsFor(700);
  // The counter goes on through the test: 0 after the other client's folder, 1 after this device's
  // own, 2 after the local files.
  EXPECT_EQ(runs(), 2);
}

TEST_F(SyncTriggerTest, IgnoredFileChangesAskForNothing) {
  UserDefaults::standard().setValue(QStringLiteral("SyncIgnoreFileChanges"), Value(true));
  LogCapture log;
  observer_->triggerLazySync(std::nullopt);
  runEventsFor(700);
  // The defaults are shared by the whole process, so the setting must not stay behind for later
  // tests.
  UserDefaults::standard().remove(QStringLiteral("SyncIgnoreFileChanges"));
  EXPECT_EQ(runs(), 0);
  EXPECT_TRUE(log.linesStartingWith(4, QStringLiteral("🔫")).empty());
  observer_->triggerSync();
  EXPECT_EQ(runs(), 1);
}

TEST_F(SyncTriggerTest, NoLazyRunAfterRemoveObservers) {
  observer_->triggerLazySync(std::nullopt);
  observer_->removeObservers();
  runEventsFor(700);
  EXPECT_EQ(runs(), 0);
}

TEST(CoordinatedFileTest, WritesCreateFoldersAndReadsTellMissingFromEmpty) {
  QTemporaryDir dir;
  LogCapture log;
  const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("a/b/c.dat")));
  EXPECT_FALSE(qyReadData(url));
  // A missing file is a normal answer and is not logged as an error.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(qyWriteData(QByteArray(), url));
  // An optional equals a plain value only if it holds one, so this also tells an empty file from a
  // missing one.
  EXPECT_EQ(qyReadData(url), QByteArray());
  EXPECT_TRUE(qyWriteData("whole", url));
  EXPECT_EQ(qyReadData(url), QByteArray("whole"));
}

TEST(CoordinatedFileTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  QTemporaryDir dir;
  const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("c.dat")));
  ASSERT_TRUE(qyWriteData("old", url));
  // Only the folder is locked, which stops new entries but not writing into c.dat itself. The
  // write is expected to fail because it needs a new file beside the old one. Declared after dir,
  // the lock is released before the folder is removed.
  testing::ReadOnlyFolder readOnly(dir.path());
  if (!readOnly.effective()) GTEST_SKIP() << "the file system lets this user write anyway";
  LogCapture log;
  EXPECT_FALSE(qyWriteData("new", url));
  EXPECT_EQ(qyReadData(url), QByteArray("old"));
  EXPECT_EQ(log.linesStartingWith(2, QStringLiteral("🪵 Error writing file ")).size(), 1u);
}

}  // namespace
}  // namespace qd
