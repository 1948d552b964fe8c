#include "sync/sync_operation.h"

#include "foundation/uid.h"
#include "model/document_schema.h"
#include "model/document_tags.h"
#include "model/schema_classes.h"
#include "model/tax_details.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"
#include "platform/store/sql_predicate.h"
#include "foundation/json.h"
#include "sync/sync_history.h"
#include "sync/transaction.h"
#include "sync_test_device.h"
#include "sync_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::Device;
using SyncOperationTest = testing::TwoDevicesTest;

// A device whose files the tests write by hand.
const QString kOtherClient = QStringLiteral("otherclient000000000000000");
constexpr int kPatienceMs = 10000;

// Lets the main thread serve the run's save until done is set.
void serveMainUntil(const std::atomic<bool>& done) {
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const QStringList kCompared = {QStringLiteral("title"), QStringLiteral("gross"), QStringLiteral("archived"),
                               QStringLiteral("deleted_"), QStringLiteral("currency")};

void expectSameDocument(DocumentSchema& written, DocumentSchema& applied) {
  for (const QString& key : kCompared) EXPECT_EQ(written.value(key), applied.value(key)) << key.toStdString();
}

TEST_F(SyncOperationTest, OtherDevicesFilesReachTheStoreAndTheStatusAfterTheSave) {
  auto document = a_->newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("Rent March")));
  document->setQyGross(Decimal::fromString(QStringLiteral("850.40")));
  a_->report();
  ASSERT_FALSE(a_->moc->save());

  const auto outcome = b_->sync();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->filesApplied, 1);
  auto applied = b_->document(document->uid());
  ASSERT_TRUE(applied);
  expectSameDocument(*document, *applied);
  // Stored, not only in the main context, and counted as applied.
  EXPECT_FALSE(b_->moc->hasChanges());
  const QString clientA = a_->observer->localClientId();
  EXPECT_EQ(b_->observer->changeLog().status().remoteClientIndex.at(clientA), 1);
  EXPECT_EQ(readSyncStatus(b_->statusUrl)->remoteClientIndex.at(clientA), 1);
  // What B applied is not written back into B's log.
  EXPECT_EQ(b_->observer->changeLog().status().localIndex, 0);

  // A second run finds nothing new.
  EXPECT_EQ(b_->sync()->filesApplied, 0);
}

// The status says how far the store holds the other devices' files: a save that the store
// refuses leaves the files to be applied again, by the next run of this device or, when
// the unsaved changes are lost with the process, by the device started anew.
TEST_F(SyncOperationTest, StoreRefusingTheSaveRecordsNothingAsApplied) {
  const QString uid = documentOfA(QStringLiteral("Rent April"));
  const QString clientA = a_->observer->localClientId();
  {
    testing::StoreWriteLock lock(b_->storePath);
    ASSERT_TRUE(lock.held());
    const auto outcome = b_->sync();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->filesApplied, 1);
    EXPECT_TRUE(b_->moc->hasChanges());
    EXPECT_FALSE(b_->observer->changeLog().status().remoteClientIndex.contains(clientA));
    EXPECT_FALSE(readSyncStatus(b_->statusUrl)->remoteClientIndex.contains(clientA));
  }

  // The next run reads the file again and stores what it brought before recording it.
  EXPECT_EQ(b_->sync()->filesApplied, 1);
  EXPECT_FALSE(b_->moc->hasChanges());
  EXPECT_EQ(readSyncStatus(b_->statusUrl)->remoteClientIndex.at(clientA), 1);
  EXPECT_EQ(b_->document(uid)->title(), QStringLiteral("Rent April"));
}

// Every document's values by uid, as the main context shows them (unsaved changes included).
std::map<QString, std::vector<Value>> documentsOf(Device& device) {
  std::map<QString, std::vector<Value>> documents;
  for (const RecordPtr& record :
       qyFetchReadingAll(*device.moc, DocumentSchema::kEntityName, std::nullopt).value_or(std::vector<RecordPtr>{})) {
    std::vector<Value>& values = documents[record->primitiveValue(QStringLiteral("uid")).toString()];
    for (const AttributeDescription& attribute : record->entity().attributes())
      values.push_back(record->primitiveValue(attribute.name));
  }
  return documents;
}

void expectSameDocuments(Device& device, Device& reference) {
  const auto documents = documentsOf(device);
  const auto expected = documentsOf(reference);
  ASSERT_EQ(documents.size(), expected.size());
  const EntityDescription& entity = *device.moc->model().entity(QString(DocumentSchema::kEntityName));
  for (const auto& [uid, values] : expected) {
    ASSERT_TRUE(documents.count(uid)) << uid.toStdString();
    for (int i = 0; i < entity.attributeCount(); ++i)
      EXPECT_TRUE(documents.at(uid)[size_t(i)] == values[size_t(i)])
          << uid.toStdString() << " " << entity.attribute(i).name.toStdString();
  }
}

// Four files of another device, the later ones changing the records of the earlier ones: a
// file applied twice or left out shows in the documents. Files [first, last) are written.
constexpr int64_t kFilesChangingEachOther = 4;
void writeFilesChangingEachOther(const QUrl& packageUrl, int64_t first = 0, int64_t last = kFilesChangingEachOther) {
  const std::vector<QStringList> files = {
      {R"({"_id":"d1","_type":"doc","_v":1,"title":"one"})"},
      {R"({"_id":"d2","_type":"doc","_v":1,"title":"two"})", R"({"_id":"d1","_type":"doc","_v":2,"archived":true})"},
      {R"({"_id":"d3","_type":"doc","_v":1,"title":"three"})", R"({"_id":"d1","_type":"doc","_v":3,"title":"one, renamed"})"},
      {R"({"_id":"d2","_type":"doc","_v":2,"archived":true})", R"({"_id":"d3","_type":"doc","_v":2,"_deleted":true})"},
  };
  for (int64_t i = first; i < last; ++i)
    testing::writeChangesOf(packageUrl, kOtherClient, i, files[size_t(i)], 1780000000 + i * 100);
}

// Each file a window of its own.
constexpr WindowSizes kFileByFile{1, 1};

// A long run saves window by window: a save the store refuses ends the run, the status counts
// only the windows saved before it, nothing of the later windows reaches the main context, and
// the next run applies the rest once, ending where a run that saved everything at once ends.
TEST_F(SyncOperationTest, StoreRefusingALaterWindowLeavesItAndTheLaterOnesToTheNextRun) {
  for (int64_t refused = 1; refused < kFilesChangingEachOther; ++refused) {  // the file of the refused window
    SCOPED_TRACE(refused);
    const QString root = dir_.filePath(QStringLiteral("case") + QString::number(refused));
    const QUrl package = QUrl::fromLocalFile(root + QStringLiteral("/Books.ledra/"));
    writeFilesChangingEachOther(package, 0, refused + 1);
    Device upToRefused(root, QStringLiteral("prefix"), package);
    ASSERT_EQ(upToRefused.sync()->filesApplied, refused + 1);
    writeFilesChangingEachOther(package, refused + 1);

    Device device(root, QStringLiteral("b"), package);
    std::optional<testing::StoreWriteLock> lock;
    int saves = 0;
    const int observerId = device.moc->addSaveObserver([&](const SaveNotification&) {
      if (++saves == refused) lock.emplace(device.storePath);  // after the last window before the refused one
    });
    ASSERT_TRUE(device.sync({}, kFileByFile));
    device.moc->removeObserver(observerId);
    ASSERT_TRUE(lock && lock->held());
    EXPECT_EQ(device.observer->changeLog().status().remoteClientIndex.at(kOtherClient), refused);
    EXPECT_EQ(readSyncStatus(device.statusUrl)->remoteClientIndex.at(kOtherClient), refused);
    EXPECT_EQ(device.observer->completeRounds(), 0);
    // The refused window stays in the main context, unsaved, and no later one joins it.
    EXPECT_TRUE(device.moc->hasChanges());
    expectSameDocuments(device, upToRefused);

    lock.reset();
    const auto next = device.sync({}, kFileByFile);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->filesApplied, kFilesChangingEachOther - refused);
    EXPECT_EQ(readSyncStatus(device.statusUrl)->remoteClientIndex.at(kOtherClient), kFilesChangingEachOther);
    EXPECT_FALSE(device.moc->hasChanges());
    Device reference(root, QStringLiteral("c"), package);
    ASSERT_EQ(reference.sync()->filesApplied, kFilesChangingEachOther);
    expectSameDocuments(device, reference);
  }
}

// Each window is a store save of its own and a report of its own to the main context's
// observers; the run ends where a run that saved everything at once ends.
TEST_F(SyncOperationTest, EachWindowIsSavedAndReportedOnItsOwn) {
  writeFilesChangingEachOther(packageUrl_);
  std::vector<std::pair<size_t, size_t>> saves;  // inserted and updated records
  int reports = 0;
  const int saveObserver = b_->moc->addSaveObserver(
      [&](const SaveNotification& saved) { saves.emplace_back(saved.inserted.size(), saved.updated.size()); });
  const int changeObserver = b_->moc->addChangeObserver([&](const ChangeNotification& notification) {
    if (notification.fromSync) ++reports;
  });
  const auto outcome = b_->sync({}, kFileByFile);
  b_->moc->removeObserver(saveObserver);
  b_->moc->removeObserver(changeObserver);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->filesApplied, 4);
  const std::vector<std::pair<size_t, size_t>> expected{{1, 0}, {1, 1}, {1, 1}, {0, 2}};
  EXPECT_EQ(saves, expected);
  EXPECT_EQ(reports, 4);
  EXPECT_EQ(readSyncStatus(b_->statusUrl)->remoteClientIndex.at(kOtherClient), 4);
  EXPECT_EQ(b_->observer->completeRounds(), 1);
  EXPECT_FALSE(b_->moc->hasChanges());
  Device reference(dir_.path(), QStringLiteral("c"), packageUrl_);
  ASSERT_EQ(reference.sync()->filesApplied, 4);
  expectSameDocuments(*b_, reference);
}

// A library closing while a run is between windows, as the window closes it: the main thread
// stops observing and waits for the run, serving only what the run hands it. The run reads no
// further file and ends with all it applied saved and counted; the next opening applies the rest.
TEST_F(SyncOperationTest, LibraryClosingBetweenWindowsKeepsWhatTheRunApplied) {
  writeFilesChangingEachOther(packageUrl_);
  SyncDataObserverCRDT& observer = *b_->observer;
  std::atomic<int> saves = 0;
  std::atomic<bool> done = false;
  std::promise<void> closed;
  const std::shared_future<void> closing = closed.get_future().share();
  std::optional<RemoteApplyOutcome> outcome;
  observer.syncQueue().async([&] {
    // The second window waits to be handed on until the library is closing.
    outcome = performSyncRun(
        observer, nullptr, {}, [&] { if (++saves == 2) closing.wait(); }, kFileByFile);
    done = true;
  });
  bool released = false;
  // Also when an assertion ends the test early: the run ends before what it uses goes.
  const auto finishRun = qScopeGuard([&] {
    if (!released) closed.set_value();
    serveMainUntil(done);
  });
  const QDeadlineTimer patience(kPatienceMs);
  waitOnMainServing([&] { return saves >= 2 || patience.hasExpired(); });
  ASSERT_GE(saves, 2);  // the first window's save has been served
  observer.removeObservers();
  closed.set_value();
  released = true;
  waitOnMainServing([&] { return done || patience.hasExpired(); });
  ASSERT_TRUE(done);
  ASSERT_TRUE(outcome);
  ASSERT_GE(outcome->filesApplied, 2);
  ASSERT_LT(outcome->filesApplied, 4);
  EXPECT_FALSE(b_->moc->hasChanges());
  b_->observer->changeLog().drain();
  EXPECT_EQ(readSyncStatus(b_->statusUrl)->remoteClientIndex.at(kOtherClient), outcome->filesApplied);

  b_ = std::make_unique<Device>(dir_.path(), QStringLiteral("b"), packageUrl_);
  EXPECT_EQ(b_->sync({}, kFileByFile)->filesApplied, 4 - outcome->filesApplied);
  Device reference(dir_.path(), QStringLiteral("c"), packageUrl_);
  ASSERT_EQ(reference.sync()->filesApplied, 4);
  expectSameDocuments(*b_, reference);
}

TEST_F(SyncOperationTest, DeviceStartedAgainAfterARefusedSaveReadsTheFilesAgain) {
  const QString uid = documentOfA(QStringLiteral("Rent May"));
  {
    testing::StoreWriteLock lock(b_->storePath);
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(b_->sync());
    b_.reset();  // the process ends with the applied changes unsaved
  }

  b_ = std::make_unique<Device>(dir_.path(), QStringLiteral("b"), packageUrl_);
  EXPECT_FALSE(b_->document(uid));
  EXPECT_EQ(b_->sync()->filesApplied, 1);
  EXPECT_EQ(b_->document(uid)->title(), QStringLiteral("Rent May"));
  EXPECT_EQ(readSyncStatus(b_->statusUrl)->remoteClientIndex.at(a_->observer->localClientId()), 1);
}

TEST_F(SyncOperationTest, DamagedFileStopsItsClientUntilItArrivesWhole) {
  auto document = a_->newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("first")));
  a_->report();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("second")));
  a_->report();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("third")));
  a_->report();
  const QByteArray whole = testing::readBytes(fileOfA(1));
  testing::writeBytes(fileOfA(1), whole.left(whole.size() - 3));  // arrived in part

  testing::LogCapture capture;
  EXPECT_EQ(b_->sync()->filesApplied, 1);
  EXPECT_EQ(capture.linesStartingWith(2, QStringLiteral("Error reading file: ")).size(), 1u);
  EXPECT_EQ(b_->document(document->uid())->title(), QStringLiteral("first"));
  const QString clientA = a_->observer->localClientId();
  EXPECT_EQ(b_->observer->changeLog().status().remoteClientIndex.at(clientA), 1);

  testing::writeBytes(fileOfA(1), whole);
  EXPECT_EQ(b_->sync()->filesApplied, 2);
  EXPECT_EQ(b_->document(document->uid())->title(), QStringLiteral("third"));
  EXPECT_EQ(b_->observer->changeLog().status().remoteClientIndex.at(clientA), 3);
}

TEST_F(SyncOperationTest, TombstoneIsFoundAndNotDuplicatedByLaterChanges) {
  auto document = a_->newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("Invoice")));
  a_->report();
  ASSERT_TRUE(b_->sync());
  document->setQyIsDeleted(true);
  a_->report();
  ASSERT_TRUE(b_->sync());
  EXPECT_TRUE(b_->document(document->uid())->qyIsDeleted());

  document->setQyIsDeleted(false);
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("Invoice restored")));
  a_->report();
  ASSERT_TRUE(b_->sync());
  EXPECT_EQ(qyCount(*b_->moc, DocumentSchema::kEntityName,
                    Predicate::compare(QStringLiteral("uid"), ComparisonOperator::Equal, document->uid())),
            1);
  auto applied = b_->document(document->uid());
  expectSameDocument(*document, *applied);
}

// Folders are read one client after the other, so a device may meet the tombstone of a record
// before the record's creation in another device's folder; the record must stay deleted.
TEST_F(SyncOperationTest, TombstoneReadBeforeTheRecordsCreationKeepsItDeleted) {
  const QString early = QStringLiteral("00000000000000000000000000");  // read before any other client
  QDir().mkpath(dir_.filePath(QStringLiteral("early")));
  SyncStatus status;
  status.localClientId = early;
  ASSERT_TRUE(
      writeSyncStatus(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("early/status-5.json"))), status));
  Device deleter(dir_.path(), QStringLiteral("early"), packageUrl_);
  ASSERT_EQ(deleter.observer->localClientId(), early);

  auto document = a_->newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("Offer")));
  a_->report();
  ASSERT_TRUE(deleter.sync());
  deleter.document(document->uid())->setQyIsDeleted(true);
  deleter.report();

  for (const bool fresh : {false, true}) {
    const QString name = fresh ? QStringLiteral("fresh") : QStringLiteral("reader");
    Device reader(dir_.path(), name, packageUrl_, fresh);
    EXPECT_EQ(reader.sync()->filesApplied, 2);
    EXPECT_EQ(qyCount(*reader.moc, DocumentSchema::kEntityName, std::nullopt), 1);
    auto applied = reader.document(document->uid());
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->qyIsDeleted());
    EXPECT_EQ(applied->title(), QStringLiteral("Offer"));
  }
}

// Several files of one run naming one new record make one record; this device's own folder
// is never read, and a stray entry of the folder counts as a client without files.
TEST_F(SyncOperationTest, OneRunAppliesManyFilesToOneRecordAndSkipsItsOwnFolder) {
  auto document = a_->newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("draft")));
  a_->report();
  document->setQyGross(Decimal::fromString(QStringLiteral("19.99")));
  document->setValue(QStringLiteral("archived"), Value(true));
  a_->report();
  auto own = b_->newDocument();
  b_->report();
  testing::writeBytes(dir_.filePath(QStringLiteral("Books.ledra/transactions/.stray")), "x");

  const auto outcome = b_->sync();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->filesApplied, 2);
  const std::map<QString, int64_t> expected{{a_->observer->localClientId(), 2},
                                            {QStringLiteral(".stray"), 0}};
  EXPECT_EQ(outcome->remoteClientIndex, expected);
  EXPECT_EQ(qyCount(*b_->moc, DocumentSchema::kEntityName, std::nullopt), 2);
  auto applied = b_->document(document->uid());
  ASSERT_TRUE(applied);
  expectSameDocument(*document, *applied);
  EXPECT_EQ(syncTime(*applied), 2);
}

// A device rebuilding its store reads every device's folder from the first file, tombstones
// included, without asking the store, and ends equal to the devices that wrote them.
TEST_F(SyncOperationTest, RebuiltDeviceEndsEqualToTheWriter) {
  auto document = a_->newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("Lease")));
  a_->report();
  auto own = b_->newDocument();
  own->setValue(QStringLiteral("title"), Value(QStringLiteral("from b")));
  b_->report();
  document->setQyGross(Decimal::fromString(QStringLiteral("1200")));
  document->setQyIsDeleted(true);
  a_->report();

  Device rebuilt(dir_.path(), QStringLiteral("c"), packageUrl_, true);
  const auto outcome = rebuilt.sync();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->filesApplied, 3);
  EXPECT_FALSE(rebuilt.observer->freshBuild());
  expectSameDocument(*document, *rebuilt.document(document->uid()));
  expectSameDocument(*own, *rebuilt.document(own->uid()));
  EXPECT_EQ(rebuilt.sync()->filesApplied, 0);
}

// A device whose store starts empty may make records before its first run has ended (an
// import, a watched folder); changes of them from other devices reach those records.
TEST_F(SyncOperationTest, FirstRunOfARebuiltStoreFindsTheRecordsMadeBeforeIt) {
  Device rebuilt(dir_.path(), QStringLiteral("c"), packageUrl_, true);
  auto document = rebuilt.newDocument();
  document->setValue(QStringLiteral("title"), Value(QStringLiteral("Scan")));
  rebuilt.report();
  ASSERT_FALSE(rebuilt.moc->save());
  ASSERT_TRUE(a_->sync());
  a_->document(document->uid())->setQyGross(Decimal::fromString(QStringLiteral("42.10")));
  a_->report();

  ASSERT_TRUE(rebuilt.observer->freshBuild());
  EXPECT_EQ(rebuilt.sync()->filesApplied, 1);
  EXPECT_EQ(qyCount(*rebuilt.moc, DocumentSchema::kEntityName, std::nullopt), 1);
  EXPECT_EQ(rebuilt.document(document->uid())->qyGross(), Decimal::fromString(QStringLiteral("42.1")));
}

// A record made from other devices' changes holds what they carry and nothing of this
// device's creation defaults: a title the writer left unset stays unset, and the creation
// date is the writer's.
TEST_F(SyncOperationTest, RecordMadeBySyncHoldsOnlyWhatTheChangesCarry) {
  RecordPtr category = a_->moc->insertNewObject(CategorySchema::kEntityName);
  category->setValue(QStringLiteral("title"), Value());
  category->setValue(QStringLiteral("dateCreated"), Value());
  a_->report();
  ASSERT_TRUE(b_->sync());
  const auto found = qyFetch(*b_->moc, CategorySchema::kEntityName, std::nullopt);
  ASSERT_TRUE(found && found->size() == 1);
  const auto& applied = found->front();
  for (const QString& key : {QStringLiteral("title"), QStringLiteral("dateCreated")})
    EXPECT_EQ(applied->primitiveValue(key), category->primitiveValue(key)) << key.toStdString();
  EXPECT_EQ(applied->primitiveValue(QStringLiteral("uid")), category->primitiveValue(QStringLiteral("uid")));
}

// Records that cannot be applied are skipped, each with its own line or none, and the rest
// of the file is applied.
TEST_F(SyncOperationTest, RecordsThatCannotBeAppliedAreSkipped) {
  testing::writeChangesOf(packageUrl_, kOtherClient, 0,
                          {R"({"_id":7,"_type":"doc"})", R"({"_id":"w1","_type":"widget","title":"x"})",
                           R"({"_id":"b1","_type":"bank","title":"x"})",
                           R"({"_id":"t1","_type":"taxvalue","percent":19,"amount":1.9})",
                           R"({"_id":"gone","_type":"doc","_v":3,"_deleted":true})",
                           R"({"_id":"kept","_type":"doc","_v":1,"title":"applied"})"});

  testing::LogCapture capture;
  EXPECT_EQ(b_->sync()->filesApplied, 1);
  EXPECT_EQ(capture.linesStartingWith(2, QStringLiteral("#sync #read Invalid change: ")).size(), 1u);
  const QString unsupported = QStringLiteral("#sync #read 💥 invalid or unsupported type=widget");
  EXPECT_EQ(capture.linesStartingWith(2, unsupported).size(), 1u);
  // The tombstone of a record never seen stays a tombstone; nothing comes to life.
  const Predicate live = Predicate::format(QStringLiteral("(deleted_ <> TRUE)"));
  EXPECT_EQ(qyCount(*b_->moc, DocumentSchema::kEntityName, live), 1);
  EXPECT_TRUE(b_->document(QStringLiteral("gone"))->qyIsDeleted());
  EXPECT_EQ(b_->document(QStringLiteral("kept"))->title(), QStringLiteral("applied"));
}

// An apply run that finds another one in progress says so and returns at once: it reads
// nothing, and leaves the status and the count of runs as they are.
TEST_F(SyncOperationTest, ApplyRunStartedWhileAnotherIsActiveReturnsAtOnce) {
  const QString uid = documentOfA(QStringLiteral("Rent June"));
  SyncDataObserverCRDT& observer = *b_->observer;
  testing::LogCapture capture;
  testing::LogGate gate(QStringLiteral("#sync #read 🐜 Processed successfully"));
  std::atomic<bool> done = false;
  std::optional<RemoteApplyOutcome> first;
  observer.syncQueue().async([&] {
    first = performSyncRun(observer, nullptr);
    done = true;
  });
  // Also when an assertion ends the test early: the run ends before what it uses goes.
  const auto finishRun = qScopeGuard([&] {
    gate.open();
    serveMainUntil(done);
  });
  ASSERT_TRUE(gate.waitUntilHeld(kPatienceMs));  // the first run has applied A's file

  const int64_t round = observer.syncRound;
  const SyncStatus status = observer.changeLog().status();
  const QByteArray statusFile = testing::readBytes(b_->statusUrl.toLocalFile());
  std::unique_ptr<ObjectContext> other = b_->moc->newChildContext();
  std::optional<RemoteApplyOutcome> second;
  other->performAndWait([&] { second = applyRemoteChanges(observer, *other); });
  EXPECT_FALSE(second);
  EXPECT_FALSE(other->hasChanges());
  EXPECT_EQ(capture.linesStartingWith(2, QStringLiteral("#sync #read is already active")).size(), 1u);
  EXPECT_EQ(capture.linesStartingWith(16, QStringLiteral("#sync #read 🐝 Applying remote changes")).size(), 1u);
  EXPECT_EQ(observer.syncRound, round);
  EXPECT_TRUE(observer.syncActive);
  EXPECT_EQ(observer.changeLog().status(), status);
  EXPECT_EQ(testing::readBytes(b_->statusUrl.toLocalFile()), statusFile);

  gate.open();
  serveMainUntil(done);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->filesApplied, 1);
  EXPECT_EQ(b_->document(uid)->title(), QStringLiteral("Rent June"));
  EXPECT_EQ(round, 1);
  // Over again: the next run passes the guard.
  EXPECT_FALSE(observer.syncActive);
  ASSERT_TRUE(b_->sync());
  EXPECT_EQ(observer.syncRound, round + 1);
}

// A document and the tag, contact and category it names in one file: the other kinds are
// applied before the document wherever the document stands in the file.
TEST_F(SyncOperationTest, RecordsADocumentNamesAreAppliedBeforeItWhateverTheFileOrder) {
  const QString doc = QStringLiteral(
      R"({"_id":"d%1","_type":"doc","_v":1,"title":"Lease","tags":{"t%1":true},"contact":"c%1","category":"k%1"})");
  const QString tag = QStringLiteral(R"({"_id":"t%1","_type":"tag","_v":1,"title":"Urgent"})");
  const QString contact = QStringLiteral(R"({"_id":"c%1","_type":"contact","_v":1,"title":"Acme"})");
  const QString category = QStringLiteral(R"({"_id":"k%1","_type":"category","_v":1,"title":"Rent"})");
  const std::vector<QStringList> orders = {
      {doc, tag, contact, category},
      {tag, doc, contact, category},
      {tag, contact, category, doc},
  };
  for (size_t row = 0; row < orders.size(); ++row) {
    SCOPED_TRACE(row);
    const QString n = QString::number(row);
    QStringList changes;
    for (const QString& change : orders[row]) changes << change.arg(n);
    testing::writeChangesOf(packageUrl_, kOtherClient, int64_t(row), changes);

    testing::LogCapture capture;
    ASSERT_EQ(b_->sync()->filesApplied, 1);
    QStringList applied;
    for (const auto& line : capture.linesStartingWith(4, QStringLiteral("#sync #read 🔍 Applying change ")))
      applied << line.message.section(QLatin1Char(' '), 5, 5);
    EXPECT_EQ(applied.size(), 4);
    EXPECT_EQ(applied.indexOf(QStringLiteral("DocumentSchema")), 3) << applied.join(u' ').toStdString();

    auto document = b_->document(QStringLiteral("d") + n);
    ASSERT_TRUE(document);
    const auto tags = qyTags(*document);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags.front()->text(QStringLiteral("title")), QStringLiteral("Urgent"));
    ASSERT_TRUE(document->qyContact());
    EXPECT_EQ(document->qyContactTitle(), QStringLiteral("Acme"));
    ASSERT_TRUE(document->qyCategory());
    EXPECT_EQ(document->qyCategoryTitle(), QStringLiteral("Rent"));
  }
}

// Older writers sent a document's tax lines as the ids of tax-value records, which come in
// the same run; each apply run starts without the ones of earlier runs.
TEST_F(SyncOperationTest, LegacyTaxValuesBecomeTheDocumentsTaxLines) {
  const QString taxValue = QStringLiteral(R"({"_id":"tv%1","_type":"taxvalue","percent":19,"amount":1.9})");
  const QString otherRate = QStringLiteral(R"({"_id":"tv%1","_type":"taxvalue","percent":7,"amount":0.7})");
  const QString textAmount = QStringLiteral(R"({"_id":"tv%1","_type":"taxvalue","percent":19,"amount":"1.9"})");
  const QString active = QStringLiteral(R"({"_id":"d%1","_type":"doc","_v":1,"taxValues":{"tv%1":true}})");
  const QString inactive = QStringLiteral(R"({"_id":"d%1","_type":"doc","_v":2,"taxValues":{"tv%1":false}})");
  using Files = std::vector<QStringList>;
  struct Case {
    const char* name;
    std::vector<Files> runs;  // the files each run finds
    TaxAmountMap lines;
  };
  const TaxAmountMap nineteen{{QStringLiteral("19"), Decimal::parse(u"1.9")}};
  const Case cases[] = {
      {"tax value after the document in its file", {{{active, taxValue}}}, nineteen},
      {"tax value in an earlier file of the run", {{{taxValue}, {active}}}, nineteen},
      {"tax value in an earlier run", {{{taxValue}}, {{active}}}, {}},
      {"a later tax value of the id replaces it", {{{taxValue, otherRate, active}}},
       {{QStringLiteral("7"), Decimal::parse(u"0.7")}}},
      {"an inactive entry removes the line", {{{taxValue, active}, {inactive}}}, {}},
      {"an amount that is no number", {{{textAmount, active}}}, {}},
  };
  int64_t index = 0;
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.name);
    const QString n = QString::number(row);
    for (const Files& run : c.runs) {
      for (const QStringList& file : run) {
        QStringList changes;
        for (const QString& change : file) changes << change.arg(n);
        testing::writeChangesOf(packageUrl_, kOtherClient, index++, changes);
      }
      ASSERT_EQ(b_->sync()->filesApplied, int64_t(run.size()));
    }
    auto document = b_->document(QStringLiteral("d") + n);
    ASSERT_TRUE(document);
    EXPECT_EQ(qyTaxDetailsObject(*document), c.lines);
  }
}

// The update date a file's changes leave unset is raised to the file's time; the run's
// closing line counts the raised dates and says whether the store was being rebuilt, and
// is left out when no date was raised.
TEST_F(SyncOperationTest, RaisedUpdateDatesAreCountedInTheRunsLastLine) {
  constexpr int64_t kFileTime = 1780000000;
  struct Change {
    const char* json;
    int64_t updated;  // the document's update date afterwards
  };
  const Change carried1{R"({"_id":"d1","_type":"doc","_v":1,"title":"A","updated":1700000000})", 1700000000};
  const Change carried2{R"({"_id":"d2","_type":"doc","_v":1,"title":"B","updated":1700000100})", 1700000100};
  const Change plain1{R"({"_id":"d1","_type":"doc","_v":1,"title":"A"})", kFileTime};
  const Change plain2{R"({"_id":"d2","_type":"doc","_v":1,"title":"B"})", kFileTime};
  struct Case {
    const char* name;
    bool freshBuild;
    std::vector<Change> changes;
    QString line;  // empty: no such line
  };
  const Case cases[] = {
      {"every change carries its date", false, {carried1, carried2}, {}},
      {"every change carries its date, rebuilding", true, {carried1, carried2}, {}},
      {"no change carries its date", false, {plain1, plain2},
       QStringLiteral("#sync #read ✅ Applied 2 changes from remote sources. firstRun=false")},
      {"no change carries its date, rebuilding", true, {plain1, plain2},
       QStringLiteral("#sync #read ✅ Applied 2 changes from remote sources. firstRun=true")},
      {"one change carries its date, rebuilding", true, {carried1, plain2},
       QStringLiteral("#sync #read ✅ Applied 1 changes from remote sources. firstRun=true")},
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.name);
    // A package of its own for each case.
    const QString root = dir_.filePath(QStringLiteral("case") + QString::number(row));
    const QUrl package = QUrl::fromLocalFile(root + QStringLiteral("/Books.ledra/"));
    QStringList changes;
    for (const Change& change : c.changes) changes << QString::fromUtf8(change.json);
    testing::writeChangesOf(package, kOtherClient, 0, changes, kFileTime);
    Device reader(root, QStringLiteral("reader"), package, c.freshBuild);

    testing::LogCapture capture;
    const auto outcome = reader.sync();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->filesApplied, 1);
    const auto lines = capture.linesStartingWith(4, QStringLiteral("#sync #read ✅ Applied "));
    if (c.line.isEmpty()) {
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(outcome->raisedDates, 0);
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines.front().message, c.line);
    }
    for (const Change& change : c.changes) {
      const QString uid = parseJSON(QByteArray(change.json))->toObject().at(QStringLiteral("_id")).toString();
      auto document = reader.document(uid);
      ASSERT_TRUE(document);
      const std::optional<QDateTime> updated = document->date(QStringLiteral("dateUpdated"));
      ASSERT_TRUE(updated) << uid.toStdString();
      EXPECT_EQ(updated->toSecsSinceEpoch(), change.updated) << uid.toStdString();
    }
  }
}

// A run queued while the sync queue is busy, with the library closing before it starts,
// does nothing: nothing is applied, saved or counted, and the first run's end is not posted.
TEST_F(SyncOperationTest, RunQueuedBeforeTheCloseThatStartsAfterItDoesNothing) {
  const QString uid = documentOfA(QStringLiteral("Rent July"));
  std::atomic<int> hooked = 0;
  SyncOperationHooks hooks;
  hooks.firstRunStarted = [&](ObjectContext&) { ++hooked; };
  hooks.rebuiltStoreSaved = [&] { ++hooked; };
  hooks.firstRunFinished = [&] { ++hooked; };
  b_->observer->setSyncRun(makeSyncOperation(std::move(hooks)));
  testing::LogCapture capture;
  std::promise<void> release;
  b_->observer->syncQueue().async([held = release.get_future().share()] { held.wait(); });
  b_->observer->triggerSync();
  b_->observer->removeObservers();
  release.set_value();
  b_->observer->waitForRuns();
  QCoreApplication::processEvents();

  EXPECT_EQ(capture.linesStartingWith(4, QStringLiteral("#op init ")).size(), 1u);
  EXPECT_TRUE(capture.linesStartingWith(4, QStringLiteral("#op main ")).empty());
  EXPECT_EQ(hooked, 0);
  EXPECT_EQ(b_->observer->syncRound, 0);
  EXPECT_FALSE(b_->document(uid));
  EXPECT_FALSE(b_->moc->hasChanges());
  const QString clientA = a_->observer->localClientId();
  EXPECT_FALSE(b_->observer->changeLog().status().remoteClientIndex.contains(clientA));
  EXPECT_FALSE(readSyncStatus(b_->statusUrl)->remoteClientIndex.contains(clientA));
}

// Runs queued back to back: the second starts once the first has saved what it applied and
// moved the settings of a rebuilt store.
TEST_F(SyncOperationTest, RunQueuedBehindAnotherStartsAfterItsSaveAndMigration) {
  documentOfA(QStringLiteral("Rent August"));
  std::mutex mutex;
  std::vector<QString> events;
  const auto note = [&](const QString& event) {
    const std::lock_guard lock(mutex);
    events.push_back(event);
  };
  const auto last = [&] {
    const std::lock_guard lock(mutex);
    return events.empty() ? QString() : events.back();
  };
  Device rebuilt(dir_.path(), QStringLiteral("c"), packageUrl_, true);
  const int saveObserver = rebuilt.moc->addSaveObserver([&](const SaveNotification&) { note(QStringLiteral("saved")); });
  SyncOperationHooks hooks;
  hooks.rebuiltStoreSaved = [&] {
    QThread::msleep(50);  // time for a second run to start too early
    note(QStringLiteral("migrated"));
  };
  const SyncDataObserverCRDT::SyncRun run = makeSyncOperation(std::move(hooks));
  rebuilt.observer->setSyncRun([&, run](SyncDataObserverCRDT& observer, const SyncRunTag& tag) {
    note(QStringLiteral("start ") + QString::number(tag.nr));
    run(observer, tag);
    note(QStringLiteral("end ") + QString::number(tag.nr));
  });
  rebuilt.observer->triggerSync();
  rebuilt.observer->triggerSync();
  const bool ended = QTest::qWaitFor([&] { return last() == QStringLiteral("end 1"); }, kPatienceMs);
  rebuilt.moc->removeObserver(saveObserver);
  ASSERT_TRUE(ended);
  const std::vector<QString> expected{QStringLiteral("start 0"), QStringLiteral("saved"), QStringLiteral("migrated"),
                                      QStringLiteral("end 0"),   QStringLiteral("start 1"), QStringLiteral("end 1")};
  EXPECT_EQ(events, expected);
}

// Tags renamed and deleted and a document's tags changed by another device: the store's
// searches on the joined tag titles find what the records show.
TEST_F(SyncOperationTest, AppliedTagChangesReachTheStoresSearchOnTagTitles) {
  testing::writeChangesOf(packageUrl_, kOtherClient, 0,
                          {R"({"_id":"t1","_type":"tag","_v":1,"title":"Urgent"})",
                           R"({"_id":"t2","_type":"tag","_v":1,"title":"Later"})",
                           R"({"_id":"d1","_type":"doc","_v":1,"title":"One","tags":{"t1":true}})",
                           R"({"_id":"d2","_type":"doc","_v":1,"title":"Two","tags":{"t1":true,"t2":true}})",
                           R"({"_id":"d3","_type":"doc","_v":1,"title":"Three"})"});
  ASSERT_EQ(b_->sync()->filesApplied, 1);
  const auto found = [&](const char* format, const char* text) {
    const Predicate predicate = Predicate::format(QString::fromUtf8(format), {QString::fromUtf8(text)});
    EXPECT_FALSE(compilePredicate(predicate, *b_->moc->model().entity(u"DocumentSchema")).remainder);
    std::set<QString> stored, shown;
    FetchRequest request{QString(DocumentSchema::kEntityName)};
    request.predicate = predicate;
    for (const RecordPtr& record : b_->moc->execute(request, nullptr).value_or(std::vector<RecordPtr>{}))
      stored.insert(record->primitiveValue(QStringLiteral("uid")).toString());
    for (const QString uid : {QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d3")})
      if (predicate.evaluate(*b_->document(uid))) shown.insert(uid);
    EXPECT_EQ(stored, shown) << format << " " << text;
    return stored;
  };
  const char* begins = "qyTagsAsCommaSeparatedString BEGINSWITH[cd] %@";
  EXPECT_EQ(found(begins, "later, urgent"), (std::set<QString>{"d2"}));
  EXPECT_EQ(found(begins, "urgent"), (std::set<QString>{"d1"}));

  testing::writeChangesOf(packageUrl_, kOtherClient, 1,
                          {R"({"_id":"t1","_type":"tag","_v":2,"title":"Acute"})",
                           R"({"_id":"t2","_type":"tag","_v":2,"_deleted":true})",
                           R"({"_id":"d3","_type":"doc","_v":2,"tags":{"t2":true,"t1":true}})"},
                          1780000100);
  ASSERT_EQ(b_->sync()->filesApplied, 1);
  EXPECT_FALSE(b_->moc->hasChanges());
  EXPECT_EQ(found(begins, "acute"), (std::set<QString>{"d1", "d2", "d3"}));
  EXPECT_EQ(found("qyTagsAsCommaSeparatedString CONTAINS[cd] %@", "later"), std::set<QString>{});
  EXPECT_EQ(found(begins, "urgent"), std::set<QString>{});
}

}  // namespace
}  // namespace qd
