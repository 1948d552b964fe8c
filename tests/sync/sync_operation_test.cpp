#include "sync/sync_operation.h"

#include "foundation/uid.h"
#include "model/document_schema.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"
#include "foundation/json.h"
#include "sync/sync_history.h"
#include "sync/transaction.h"
#include "sync_test_device.h"
#include "sync_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::Device;
using SyncOperationTest = testing::TwoDevicesTest;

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
  const QString client = QStringLiteral("otherclient000000000000000");
  const QString folder =
      dir_.filePath(QStringLiteral("Books.ledra/transactions/") + client + QLatin1Char('/'));
  ValueArray changes;
  for (const char* json : {R"({"_id":7,"_type":"doc"})", R"({"_id":"w1","_type":"widget","title":"x"})",
                           R"({"_id":"b1","_type":"bank","title":"x"})",
                           R"({"_id":"t1","_type":"taxvalue","percent":19,"amount":1.9})",
                           R"({"_id":"gone","_type":"doc","_v":3,"_deleted":true})",
                           R"({"_id":"kept","_type":"doc","_v":1,"title":"applied"})"})
    changes.push_back(*parseJSON(QByteArray(json)));
  const QUrl url = numberedFolderURL(QUrl::fromLocalFile(folder), 0, false, QStringLiteral(".dat"));
  testing::writeBytes(url.toLocalFile(), encodeTransaction(changes, 1780000000));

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

}  // namespace
}  // namespace qd
