#include "sync/sync_status.h"

#include "foundation/json.h"
#include "foundation/uid.h"
#include "platform/kit/user_defaults.h"
#include "foundation/device_id.h"
#include "sync/local_storage.h"
#include "sync_test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::readBytes;
using testing::writeBytes;

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

class LocalStorageTest : public ::testing::Test {
 protected:
  QUrl url(const QString& relative) const { return QUrl::fromLocalFile(dir_.filePath(relative)); }

  QTemporaryDir dir_;
};

TEST_F(LocalStorageTest, NameIsTheWorkspaceIdAndTheBase32HashOfTheUrl) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Lib.quilldesk"));
  const QString name = localStorageName("ws1", url("Lib.quilldesk"));
  EXPECT_TRUE(QRegularExpression("^ws1\\.[0-9a-hjkmnp-rt-z]{52}$").match(name).hasMatch()) << name.toStdString();
  EXPECT_EQ(localStorageName("ws1", url("Lib.quilldesk")), name);
  EXPECT_EQ(localStorageName("ws2", url("Lib.quilldesk")).section('.', 1), name.section('.', 1));
  // SHA-256 of "file:///libs/My%20Library.quilldesk/" in base 32, worked out independently.
  EXPECT_EQ(localStorageName("ws", QUrl::fromLocalFile("/libs/My Library.quilldesk")),
            "ws.ww39r5cg6a5y0nw7jecdr1endh21nveza0py0c9t2cbjpnjznt9g");
}

TEST_F(LocalStorageTest, EverySpellingOfOnePackageGetsOneStore) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("real/Lib.quilldesk"));
  ASSERT_TRUE(QFile::link(dir_.filePath("real"), dir_.filePath("link")));
  const QString name = localStorageName("ws", url("real/Lib.quilldesk"));
  for (const char* spelling : {"real/Lib.quilldesk/", "link/Lib.quilldesk", "real/../real/./Lib.quilldesk"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(localStorageName("ws", url(spelling)), name);
  }
  ASSERT_TRUE(QDir(dir_.path()).mkpath("real/Other.quilldesk"));
  EXPECT_NE(localStorageName("ws", url("real/Other.quilldesk")), name);
}

TEST_F(LocalStorageTest, CanonicalUrlIsTheFolderFormOfTheResolvedPath) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("a b"));
  const QString resolved = QDir(dir_.path()).canonicalPath();
  EXPECT_EQ(canonicalLibraryUrl(url("a b")).toString(QUrl::FullyEncoded),
            QUrl::fromLocalFile(resolved + "/a b/").toString(QUrl::FullyEncoded));
  EXPECT_TRUE(canonicalLibraryUrl(url("a b")).toString(QUrl::FullyEncoded).endsWith("/a%20b/"));
  // Not there yet: only cleaned.
  EXPECT_EQ(canonicalLibraryUrl(QUrl::fromLocalFile("/no/such/../lib")), QUrl::fromLocalFile("/no/lib/"));
}

TEST_F(LocalStorageTest, FilesLieInTheDataFolderOfThePrivateSupportFolder) {
  const QUrl library = url("Lib.quilldesk");
  const QString folder = privateSupportFolder() + "/data/" + localStorageName("ws", library) + "/";
  EXPECT_EQ(localStorageUrl("ws", library).toLocalFile(), folder);
  EXPECT_EQ(databaseFileUrl("ws", library).toLocalFile(), folder + "database-5.sqlite");
  EXPECT_EQ(statusFileUrl("ws", library).toLocalFile(), folder + "status-5.json");
  EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(LocalStorageTest, LockIsExclusiveWhileHeld) {
  const QUrl folder = url("store/");
  QString error;
  std::unique_ptr<LocalStorageLock> first = LocalStorageLock::acquire(folder, &error);
  ASSERT_TRUE(first) << error.toStdString();
  EXPECT_FALSE(LocalStorageLock::acquire(folder, &error));
  EXPECT_TRUE(error.startsWith("The library is already open in process ")) << error.toStdString();
  first.reset();
  EXPECT_TRUE(LocalStorageLock::acquire(folder));
}

class SyncStatusTest : public ::testing::Test {
 protected:
  QUrl statusUrl() const { return QUrl::fromLocalFile(dir_.filePath("local/status-5.json")); }

  QTemporaryDir dir_;
  const testing::FixedClock clock_{kNow};
};

TEST_F(SyncStatusTest, NewStatusIsWrittenWithItsFolder) {
  const QUrl library = QUrl::fromLocalFile(dir_.filePath("Lib.quilldesk"));
  const SyncStatus status = newSyncStatus(statusUrl(), library);
  EXPECT_EQ(status.localClientId.size(), 26);
  EXPECT_EQ(status.lastSync, 1700000000);
  EXPECT_EQ(status.libraryUrl, canonicalLibraryUrl(library).toString(QUrl::FullyEncoded));
  EXPECT_EQ(readBytes(statusUrl().toLocalFile()), "{\n"
                                                  "  \"databaseVersion\" : 5,\n"
                                                  "  \"lastSync\" : 1700000000,\n"
                                                  "  \"libraryUrl\" : \"" + status.libraryUrl.toUtf8() + "\",\n"
                                                  "  \"localAssetIndex\" : 0,\n"
                                                  "  \"localClientId\" : \"" + status.localClientId.toUtf8() + "\",\n"
                                                  "  \"localIndex\" : 0,\n"
                                                  "  \"remoteClientIndex\" : {}\n"
                                                  "}");
  EXPECT_EQ(readSyncStatus(statusUrl()), status);
}

TEST_F(SyncStatusTest, WriteStampsTheCurrentTimeOnACopy) {
  SyncStatus status;
  status.localClientId = "me";
  status.lastSync = 0;
  ASSERT_TRUE(writeSyncStatus(statusUrl(), status));
  EXPECT_EQ(status.lastSync, 0);
  const std::optional<SyncStatus> read = readSyncStatus(statusUrl());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->lastSync, 1700000000);
}

TEST_F(SyncStatusTest, RemoteIndexesRoundTripInSortedOrder) {
  SyncStatus status;
  status.localClientId = "me";
  status.localIndex = 12;
  status.localAssetIndex = 3;
  status.remoteClientIndex = {{"zz", 4}, {"Ab", 7}, {"aa", 0}};
  status.libraryUrl = "file:///home/u/My%20Lib.quilldesk/";
  ASSERT_TRUE(writeSyncStatus(statusUrl(), status));
  EXPECT_EQ(readBytes(statusUrl().toLocalFile()), "{\n"
                                                  "  \"databaseVersion\" : 5,\n"
                                                  "  \"lastSync\" : 1700000000,\n"
                                                  "  \"libraryUrl\" : \"file:///home/u/My%20Lib.quilldesk/\",\n"
                                                  "  \"localAssetIndex\" : 3,\n"
                                                  "  \"localClientId\" : \"me\",\n"
                                                  "  \"localIndex\" : 12,\n"
                                                  "  \"remoteClientIndex\" : {\n"
                                                  "    \"Ab\" : 7,\n"
                                                  "    \"aa\" : 0,\n"
                                                  "    \"zz\" : 4\n"
                                                  "  }\n"
                                                  "}");
  status.lastSync = 1700000000;
  EXPECT_EQ(readSyncStatus(statusUrl()), status);
}

TEST_F(SyncStatusTest, StatusLackingAnyMemberReadsAsAbsent) {
  const ValueObject complete{{"localClientId", "me"},   {"localIndex", 1},  {"localAssetIndex", 2},
                             {"remoteClientIndex", ValueObject{{"x", 1}}}, {"databaseVersion", 5},
                             {"lastSync", 9},          {"libraryUrl", "file:///l/"}};
  ASSERT_TRUE(QDir(dir_.path()).mkpath("local"));
  writeBytes(statusUrl().toLocalFile(), stableJSONBytes(Value(complete)));
  ASSERT_TRUE(readSyncStatus(statusUrl()));
  for (const auto& [key, value] : complete) {
    SCOPED_TRACE(key.toStdString());
    ValueObject lacking = complete;
    lacking.erase(key);
    writeBytes(statusUrl().toLocalFile(), stableJSONBytes(Value(lacking)));
    const testing::LogCapture log;
    EXPECT_FALSE(readSyncStatus(statusUrl()));
    EXPECT_EQ(log.linesStartingWith(kLogInfo, "status.json not created yet at " + statusUrl().toString()).size(), 1u);
  }
  ValueObject badIndex = complete;
  badIndex["remoteClientIndex"] = Value(ValueObject{{"x", "1"}});
  writeBytes(statusUrl().toLocalFile(), stableJSONBytes(Value(badIndex)));
  EXPECT_FALSE(readSyncStatus(statusUrl()));
}

TEST_F(SyncStatusTest, MissingFileReadsAsAbsent) {
  const testing::LogCapture log;
  EXPECT_FALSE(readSyncStatus(statusUrl()));
  EXPECT_EQ(log.linesStartingWith(kLogInfo, "status.json not created yet at ").size(), 1u);
}

TEST_F(SyncStatusTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  SyncStatus status;
  status.localClientId = "me";
  ASSERT_TRUE(writeSyncStatus(statusUrl(), status));
  const QByteArray before = readBytes(statusUrl().toLocalFile());
  testing::ReadOnlyFolder readOnly(dir_.filePath("local"));
  if (!readOnly.effective()) GTEST_SKIP() << "cannot make a folder read-only here";
  const testing::LogCapture log;
  status.localIndex = 99;
  EXPECT_FALSE(writeSyncStatus(statusUrl(), status));
  EXPECT_EQ(log.linesStartingWith(kLogWarning, "Error writing file " + statusUrl().toString() + "\nError: ").size(), 1u);
  EXPECT_EQ(readBytes(statusUrl().toLocalFile()), before);
}

TEST(DeviceId, IsMadeOnceAndKept) {
  UserDefaults::standard().remove(kDeviceIdDefaultsKey);
  const QString id = currentDeviceId();
  EXPECT_EQ(id.size(), 26);
  EXPECT_EQ(currentDeviceId(), id);
  EXPECT_EQ(UserDefaults::standard().stringValue(kDeviceIdDefaultsKey), id);
}

TEST(DeviceId, EmptyStoredIdIsReplaced) {
  UserDefaults::standard().setValue(kDeviceIdDefaultsKey, QString());
  const QString id = currentDeviceId();
  EXPECT_EQ(id.size(), 26);
  EXPECT_EQ(UserDefaults::standard().stringValue(kDeviceIdDefaultsKey), id);
}

}  // namespace
}  // namespace qd
