// Change records that no writer of ours makes: hand-made or damaged files in the package must
// neither rename, pin nor cross records, and values JSON cannot hold must not make our own
// files unreadable.

#include "foundation/json.h"
#include "model/document_schema.h"
#include "model/settings_schema.h"
#include "platform/store/context_operations.h"
#include "sync/change_record.h"
#include "sync/sync_history.h"
#include "sync/transaction.h"
#include "sync_test_device.h"
#include "sync_test_support.h"

#include <limits>

#include <gtest/gtest.h>

namespace qd {
namespace {

using HostileRecordsTest = testing::TwoDevicesTest;

const QString kOtherClient = QStringLiteral("otherclient000000000000000");

TEST_F(HostileRecordsTest, KeysOurWriterNeverWritesAreNotApplied) {
  const QString uid = documentOfA(QStringLiteral("Invoice"));
  ASSERT_TRUE(b_->sync());
  testing::writeChangesOf(packageUrl_, kOtherClient, 0,
                          {QStringLiteral(R"({"_id":"%1","_type":"doc","_v":5,"uid":"renamed","syncTime_":9000,)"
                                          R"("syncHistory_":{"title":[9000,"x"]},"title":"Hand-made"})")
                               .arg(uid)});
  ASSERT_TRUE(b_->sync());
  std::shared_ptr<DocumentSchema> document = b_->document(uid);
  ASSERT_TRUE(document) << "the row keeps its uid";
  EXPECT_EQ(document->title(), QStringLiteral("Hand-made"));
  EXPECT_EQ(syncTime(*document), 5);
  EXPECT_EQ(SyncHistory::of(*document).entry(QStringLiteral("title"))->version, 5);
}

// A version past every count of changes is refused: the record it names stays editable.
TEST_F(HostileRecordsTest, AVersionOutOfBoundsIsSkippedAndLaterEditsStillReachOthers) {
  const QString uid = documentOfA(QStringLiteral("Invoice"));
  ASSERT_TRUE(b_->sync());
  testing::writeChangesOf(packageUrl_, kOtherClient, 0,
                          {QStringLiteral(R"({"_id":"%1","_type":"doc","_v":9223372036854775807,"title":"Pinned"})")
                               .arg(uid)});
  ASSERT_TRUE(b_->sync());
  ASSERT_TRUE(a_->sync());
  EXPECT_EQ(b_->document(uid)->title(), QStringLiteral("Invoice"));
  a_->document(uid)->setValue(QStringLiteral("title"), Value(QStringLiteral("Edited")));
  a_->report();
  ASSERT_TRUE(b_->sync());
  EXPECT_EQ(b_->document(uid)->title(), QStringLiteral("Edited"));
}

// A uid names one record of each kind: a document that shares the settings record's uid gets
// none of the settings' changes, and the settings none of the document's.
TEST_F(HostileRecordsTest, RecordsOfTwoKindsWithOneUidStayApart) {
  const QString uid = SettingsSchema::kSharedUid;
  testing::writeChangesOf(packageUrl_, kOtherClient, 0,
                          {QStringLiteral(R"({"_id":"%1","_type":"doc","_v":1,"title":"A document"})").arg(uid),
                           QStringLiteral(R"({"_id":"%1","_type":"settings","_v":1,"sCurrency":"EUR"})").arg(uid)});
  ASSERT_TRUE(b_->sync());
  std::shared_ptr<DocumentSchema> document = b_->document(uid);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->title(), QStringLiteral("A document"));
  std::shared_ptr<SettingsSchema> settings = SettingsSchema::qySingletonWithMoc(*b_->moc);
  EXPECT_EQ(settings->text(QStringLiteral("sCurrency")), QStringLiteral("EUR"));
}

// A number JSON cannot hold is written as null, never as a text or bare word another device
// would have to make sense of.
TEST_F(HostileRecordsTest, ANumberJsonCannotHoldIsWrittenAsNull) {
  std::shared_ptr<SettingsSchema> settings = SettingsSchema::qySingletonWithMoc(*a_->moc);
  settings->setValue(QStringLiteral("sImportDateRecent"), Value(std::numeric_limits<double>::infinity()));
  a_->report();
  const std::optional<DecodedTransaction> file = decodeTransaction(testing::readBytes(fileOfA(0)));
  ASSERT_TRUE(file) << "the file decodes";
  ASSERT_EQ(file->changes.size(), 1u);
  EXPECT_TRUE(file->changes[0][QStringLiteral("sImportDateRecent")].isNull())
      << stableJSONString(file->changes[0]).toStdString();
}

// The store itself holds one record per uid of each kind, whatever path made the second.
TEST_F(HostileRecordsTest, TheStoreRefusesASecondRecordOfAKindWithTheSameUid) {
  const QString uid = QStringLiteral("0000000000000000000000dupa");
  for (const QString& entity : QStringList{DocumentSchema::kEntityName, QStringLiteral("TagSchema")})
    b_->moc->insertNewObject(entity)->setValue(QStringLiteral("uid"), Value(uid));
  EXPECT_TRUE(qySaveAndHandleError(*b_->moc)) << "another kind may share the uid";
  b_->moc->insertNewObject(DocumentSchema::kEntityName)->setValue(QStringLiteral("uid"), Value(uid));
  EXPECT_FALSE(qySaveAndHandleError(*b_->moc));
}

}  // namespace
}  // namespace qd
