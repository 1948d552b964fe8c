/*
 * Writes lists of records as a package's first change file and checks what can be read back. Most
 * tests go through writeAndDecode, which writes the list, reads the file at the fixed path and
 * returns the decoded records. Time comes from a fixed clock, so the header and the filled-in
 * creation times have known values. Each test has its own temporary package folder.
 */
#include "sync/initial_changes.h"

#include "sync/transaction.h"
#include "sync_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

using testing::readBytes;

class InitialChangesTest : public ::testing::Test {
 protected:
  QUrl packageUrl() const { return QUrl::fromLocalFile(dir_.path()); }
  QString filePath() const { return dir_.filePath("transactions/creator/1/0.dat"); }

  // A file that can't be decoded is recorded as a failure here and returned as an empty list, so
  // the size checks in the callers stop before they index into it.
  ValueArray writeAndDecode(const ValueArray& changes) {
    transactionWriteInitalChanges(packageUrl(), "ws", "creator", changes);
    const std::optional<DecodedTransaction> decoded = decodeTransaction(readBytes(filePath()));
    EXPECT_TRUE(decoded);
    if (!decoded) return {};
    EXPECT_EQ(decoded->header.t, 1700000000);
    return decoded->changes;
  }

  QTemporaryDir dir_;
  // The extra 500 ms show that time is cut to whole seconds: 1700000000500 ms has to give
  // 1700000000, not 1700000001.
  const testing::FixedClock clock_{QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC)};
};

TEST_F(InitialChangesTest, RecordsAreStoredAsFileZeroInTheirOrder) {
  const Value settings{{"_id", "00000000000000000000000001"}, {"_type", "settings"}, {"currency", "EUR"}};
  const Value local{{"_id", "l1"}, {"_type", "local"}};
  const ValueArray records = writeAndDecode({settings, local});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["_type"], Value("settings"));
  EXPECT_EQ(records[0]["currency"], Value("EUR"));
  EXPECT_EQ(records[1]["_type"], Value("local"));
  EXPECT_EQ(readBytes(filePath()).count('\n'), 2);
}

TEST_F(InitialChangesTest, ReservedKeysAreFilledInWhereTheyLackTheirKind) {
  // A value of the right kind stays, while a missing or wrong one gives way to the default. Text
  // is not converted: "7" for _v becomes 0, not 7.
  const struct {
    const char* name;
    Value given;
    QString key;
    Value expected;
  } cases[] = {
      {"no _v", Value{{"x", 1}}, "_v", Value(0)},
      {"_v 7 kept", Value{{"_v", 7}}, "_v", Value(7)},
      {"_v as text replaced", Value{{"_v", "7"}}, "_v", Value(0)},
      {"_id kept", Value{{"_id", "given"}}, "_id", Value("given")},
      {"_deleted missing", Value{{"x", 1}}, "_deleted", Value(false)},
      {"_deleted true kept", Value{{"_deleted", true}}, "_deleted", Value(true)},
      {"_deleted as number replaced", Value{{"_deleted", 1}}, "_deleted", Value(false)},
      {"created missing: now in seconds", Value{{"x", 1}}, "created", Value(int64_t{1700000000})},
      {"created kept", Value{{"created", 5}}, "created", Value(5)},
      {"created as day text replaced", Value{{"created", "20240101"}}, "created", Value(int64_t{1700000000})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ValueArray records = writeAndDecode({c.given});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][c.key], c.expected);
    // Filling in reserved keys must leave the record's other keys alone.
    EXPECT_EQ(records[0]["x"], c.given["x"]);
  }
}

TEST_F(InitialChangesTest, MissingIdsAreNewUids) {
  const ValueArray records = writeAndDecode({Value{{"a", 1}}, Value{{"a", 2}}});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["_id"].toString().size(), 26);
  EXPECT_NE(records[0]["_id"], records[1]["_id"]);
}

TEST_F(InitialChangesTest, ElementsThatAreNoObjectsAreDropped) {
  // The two objects stand between and after the dropped values, so the checks below also show that
  // the survivors keep their order.
  const ValueArray records = writeAndDecode({Value("text"), Value{{"n", 1}}, Value(5), Value{{"n", 2}}});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["n"], Value(1));
  EXPECT_EQ(records[1]["n"], Value(2));
}

TEST_F(InitialChangesTest, EmptyListStillWritesTheHeaderLine) {
  EXPECT_TRUE(writeAndDecode({}).empty());
  EXPECT_EQ(readBytes(filePath()), encodeTransaction({}, 1700000000));
}

TEST_F(InitialChangesTest, ExistingFileIsReplaced) {
  // Two records go in first, so that appending would leave three and show up in the size check.
  writeAndDecode({Value{{"n", 1}}, Value{{"n", 2}}});
  const ValueArray records = writeAndDecode({Value{{"n", 3}}});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["n"], Value(3));
}

TEST_F(InitialChangesTest, UnwritablePackageIsLoggedAsAnError) {
  testing::ReadOnlyFolder readOnly(dir_.path());
  // Some accounts, such as root, can write despite the folder's permissions, and then there is no
  // failure to observe.
  if (!readOnly.effective()) GTEST_SKIP() << "cannot make a folder read-only here";
  const testing::LogCapture log;
  // Called directly, because writeAndDecode would expect a readable file. The failure shows in the
  // log and in the missing file.
  transactionWriteInitalChanges(packageUrl(), "ws", "creator", {Value{{"n", 1}}});
  EXPECT_EQ(log.linesStartingWith(kLogError, "Error writing changes: ").size(), 1u);
  EXPECT_FALSE(QFile::exists(filePath()));
}

}  // namespace
}  // namespace qd
