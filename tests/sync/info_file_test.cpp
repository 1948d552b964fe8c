/*
 * Pins down info.json, the file at the top of a package that says which workspace it holds: its
 * URL, its exact bytes, which contents are readable and what is logged on failure. Each test uses
 * a temporary folder as the package, fills it through createInfoFile, writeInfoFile or raw bytes,
 * and reads it back with readInfoFile. Reading returns an absent value on failure and writing
 * returns false, so the log tests check the message beside the result.
 */
#include "sync/info_file.h"

#include "foundation/device_id.h"
#include "sync_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::readBytes;
using testing::writeBytes;

// GoogleTest builds a new fixture for each test, so every test starts with an empty package
// folder.
class InfoFileTest : public ::testing::Test {
 protected:
  QUrl packageUrl() const { return QUrl::fromLocalFile(dir_.path()); }
  QString infoPath() const { return dir_.filePath("info.json"); }

  QTemporaryDir dir_;
};

TEST_F(InfoFileTest, InfoFileUrlAppendsTheFileName) {
  EXPECT_EQ(infoFileUrl(QUrl::fromLocalFile("/libs/A.quilldesk")), QUrl::fromLocalFile("/libs/A.quilldesk/info.json"));
  // A slash at the end must not be doubled; an empty URL stays empty and does not turn into a bare
  // file name.
  EXPECT_EQ(infoFileUrl(QUrl::fromLocalFile("/libs/A.quilldesk/")), QUrl::fromLocalFile("/libs/A.quilldesk/info.json"));
  EXPECT_TRUE(infoFileUrl(QUrl()).isEmpty());
}

TEST_F(InfoFileTest, NewInfoFileHasExactlyItsSixMembersSorted) {
  // The 999 milliseconds show that the date is cut to whole seconds: 1700000000999 becomes
  // 1700000000, where rounding would give 1700000001.
  const testing::FixedClock clock(QDateTime::fromMSecsSinceEpoch(1700000000999, Qt::UTC));
  createInfoFile(infoFileUrl(packageUrl()), "wsid", "client/1");
  // Comparing all bytes fixes the sorted order, the spaces around the colon, the slash in client/1
  // without a backslash, and the end without a newline. The device id differs by machine, so it is
  // put in at run time.
  EXPECT_EQ(readBytes(infoPath()), "{\n"
                                   "  \"apiVersion\" : 3,\n"
                                   "  \"createClientId\" : \"client/1\",\n"
                                   "  \"createDate\" : 1700000000,\n"
                                   "  \"createDeviceId\" : \"" + currentDeviceId().toUtf8() + "\",\n"
                                   "  \"workspaceId\" : \"wsid\",\n"
                                   "  \"workspaceType\" : \"ledra2\"\n"
                                   "}");
}

TEST_F(InfoFileTest, PackageAndInfoFileUrlsReadTheSameFile) {
  createInfoFile(infoFileUrl(packageUrl()), "wsid", "cid");
  const std::optional<SyncInfoFile> byPackage = readInfoFile(packageUrl());
  ASSERT_TRUE(byPackage);
  EXPECT_EQ(readInfoFile(infoFileUrl(packageUrl())), byPackage);
  EXPECT_EQ(byPackage->workspaceId, "wsid");
  EXPECT_EQ(byPackage->createClientId, "cid");
  EXPECT_EQ(byPackage->apiVersion, 3);
  EXPECT_EQ(byPackage->workspaceType, "ledra2");
  EXPECT_EQ(byPackage->createDeviceId, currentDeviceId());
}

TEST_F(InfoFileTest, OtherLetterCaseNamesAPackageFolder) {
  createInfoFile(infoFileUrl(packageUrl()), "wsid", "cid");
  // Since the name is not exactly info.json, it is taken for a folder and info.json is looked for
  // below it. That fails even on a file system that ignores letter case, where Info.json finds the
  // existing file, because a file has nothing below it.
  EXPECT_FALSE(readInfoFile(QUrl::fromLocalFile(dir_.filePath("Info.json"))));
}

TEST_F(InfoFileTest, AbsentUrlReadsAsAbsentWithoutALogLine) {
  const testing::LogCapture log;
  EXPECT_FALSE(readInfoFile(QUrl()));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(InfoFileTest, MissingFileIsLoggedWithTheUrlPassedIn) {
  const testing::LogCapture log;
  EXPECT_FALSE(readInfoFile(packageUrl()));
  // The space after the URL matters: a message naming the package's info.json would go on with a
  // slash there and not match.
  const auto lines = log.linesStartingWith(kLogInfo, "Error reading file: " + packageUrl().toString() + " ");
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(InfoFileTest, MembersAreReadByKindAndPresence) {
  // Has no braces, so that each case can add members before closing the object.
  const QByteArray required =
      R"("apiVersion":3,"workspaceId":"w","workspaceType":"ledra2","createClientId":"c","createDate":17)";
  const struct {
    const char* name;
    QByteArray json;
    bool readable;
  } cases[] = {
      {"all required members, any order and spacing", "{ " + required + " }", true},
      {"an extra member is ignored", "{" + required + R"(,"future":{"x":1}})", true},
      {"createDeviceId null reads as absent", "{" + required + R"(,"createDeviceId":null})", true},
      {"reserved members", "{" + required + R"(,"contentEncryption":1,"contentCompression":0})", true},
      {"createDate missing", R"({"apiVersion":3,"workspaceId":"w","workspaceType":"ledra2","createClientId":"c"})",
       false},
      {"workspaceId missing", R"({"apiVersion":3,"workspaceType":"ledra2","createClientId":"c","createDate":1})",
       false},
      {"apiVersion as text", R"({"apiVersion":"3","workspaceId":"w","workspaceType":"ledra2","createClientId":"c","createDate":1})",
       false},
      {"createDeviceId as number", "{" + required + R"(,"createDeviceId":5})", false},
      {"no JSON", "apiVersion=3", false},
      {"an array", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(infoPath(), c.json);
    const std::optional<SyncInfoFile> info = readInfoFile(packageUrl());
    // A missing createDeviceId is fine, but one of the wrong kind makes the whole file unreadable.
    EXPECT_EQ(info.has_value(), c.readable);
    if (info) {
      // Holds for every readable case, as all of them are built on required; none of them gives a
      // device id as text.
      EXPECT_EQ(info->createDate, 17);
      EXPECT_EQ(info->workspaceId, "w");
      EXPECT_FALSE(info->createDeviceId);
    }
  }
}

TEST_F(InfoFileTest, ReadAndWrittenAgainKeepsItsMembers) {
  // The version is 2, so the test would notice if writing raised it to the 3 that createInfoFile
  // puts into new files. contentEncryption is left out and must not appear in the output.
  writeBytes(infoPath(), R"({"apiVersion":2,"workspaceId":"w/x","workspaceType":"ledra2","createClientId":"c",)"
                         R"("createDate":17,"contentCompression":1})");
  const std::optional<SyncInfoFile> info = readInfoFile(packageUrl());
  ASSERT_TRUE(info);
  ASSERT_TRUE(writeInfoFile(infoFileUrl(packageUrl()), *info));
  EXPECT_EQ(readBytes(infoPath()), "{\n"
                                   "  \"apiVersion\" : 2,\n"
                                   "  \"contentCompression\" : 1,\n"
                                   "  \"createClientId\" : \"c\",\n"
                                   "  \"createDate\" : 17,\n"
                                   "  \"workspaceId\" : \"w/x\",\n"
                                   "  \"workspaceType\" : \"ledra2\"\n"
                                   "}");
  EXPECT_EQ(readInfoFile(packageUrl()), info);
}

TEST_F(InfoFileTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  createInfoFile(infoFileUrl(packageUrl()), "wsid", "cid");
  const QByteArray before = readBytes(infoPath());
  // On POSIX systems a read-only folder blocks creating and renaming files in it, but not writing
  // into an existing one. The failure expected below thus depends on writeInfoFile going through a
  // new file, which is also what keeps the old one whole.
  testing::ReadOnlyFolder readOnly(dir_.path());
  if (!readOnly.effective()) GTEST_SKIP() << "cannot make a folder read-only here";
  const testing::LogCapture log;
  SyncInfoFile other;
  // Differs from the stored wsid, so a write that got through would show in the byte comparison at
  // the end.
  other.workspaceId = "other";
  EXPECT_FALSE(writeInfoFile(infoFileUrl(packageUrl()), other));
  EXPECT_EQ(log.linesStartingWith(kLogWarning, "Error writing file " + infoFileUrl(packageUrl()).toString() + " ").size(),
            1u);
  EXPECT_EQ(readBytes(infoPath()), before);
}

}  // namespace
}  // namespace qd
