/*
 * Tests how a library's local sync state is opened: continued, rebuilt or refused. A state
 * continues under the same client id when its status is readable and current and the store file
 * exists; otherwise, or when forced, it starts afresh under a new id. The state holds its local
 * storage while it lives, so the tests let one go before opening the next. The opening does not
 * create the store file, so a helper puts one there.
 */
#include "library/library_sync_state.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "library_test_support.h"

namespace qd::testing {
namespace {

// Opens the state once with a store file beside it, so that a second opening can go on.
QString openedOnce(const TestPackage& package) {
  QString error;
  std::unique_ptr<LibrarySyncState> state = LibrarySyncState::open(package.url(), false, &error);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(state) << error.toStdString();
  // An empty file is enough, as the opening looks for its presence. Without it the next opening
  // would rebuild, as in the StoreFileMissing case.
  QFile store(state->databaseFileUrl().toLocalFile());
  EXPECT_TRUE(store.open(QIODevice::WriteOnly));
  // The state is destroyed on return, which frees the local storage for the next opening.
  return state->localClientId();
}

TEST(LibrarySyncStateTest, GoesOnFromASoundStatus) {
  TestPackage package;
  const QString client = openedOnce(package);
  std::unique_ptr<LibrarySyncState> state = LibrarySyncState::open(package.url(), false, nullptr);
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->freshBuild());
  EXPECT_EQ(state->localClientId(), client);
  EXPECT_EQ(state->extForStorage(), QStringLiteral(".dat"));
  // Files this device adds lie in a folder of the package named after its client id, so a new id
  // also means a new folder.
  EXPECT_EQ(state->localFilesFolderUrl().toLocalFile(),
            package.path() + QStringLiteral("assets/") + client + "/");
}

struct RebuildCase {
  const char* name;
  std::function<void(LibrarySyncState&)> spoil;  // applied to a sound state before reopening
  // Passed only to the last opening; the earlier ones are never forced.
  bool force;
};

class LibrarySyncStateRebuildTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(LibrarySyncStateRebuildTest, StartsAfreshWithANewClientId) {
  TestPackage package;
  const QString client = openedOnce(package);
  {
    // The inner block ends this state before the reopening, which would otherwise be refused.
    std::unique_ptr<LibrarySyncState> state = LibrarySyncState::open(package.url(), false, nullptr);
    ASSERT_TRUE(state);
    GetParam().spoil(*state);
  }
  std::unique_ptr<LibrarySyncState> state = LibrarySyncState::open(package.url(), GetParam().force, nullptr);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->freshBuild());
  EXPECT_NE(state->localClientId(), client);
  // Even where the old store file was intact, as in the Forced case, a rebuild removes it and
  // leaves its creation to a later step.
  EXPECT_FALSE(QFileInfo::exists(state->databaseFileUrl().toLocalFile()));
  // The new id is already on disk when the opening returns, so the next session can continue under
  // it.
  EXPECT_EQ(readSyncStatus(state->statusFileUrl())->localClientId, state->localClientId());
}

INSTANTIATE_TEST_SUITE_P(Cases, LibrarySyncStateRebuildTest,
                         ::testing::Values(RebuildCase{"Forced", [](LibrarySyncState&) {}, true},
                                           RebuildCase{"OlderDatabaseVersion",
                                                       [](LibrarySyncState& s) {
                                                         // The version is below the current one, while the
                                                         // status stays readable and the store file stays in
                                                         // place, so the version alone causes the rebuild.
                                                         s.status().databaseVersion = 4;
                                                         writeSyncStatus(s.statusFileUrl(), s.status());
                                                       },
                                                       false},
                                           RebuildCase{"StoreFileMissing",
                                                       [](LibrarySyncState& s) {
                                                         QFile::remove(s.databaseFileUrl().toLocalFile());
                                                       },
                                                       false},
                                           RebuildCase{"StatusUnreadable",
                                                       [](LibrarySyncState& s) {
                                                         QFile status(s.statusFileUrl().toLocalFile());
                                                         // In this lambda a failed ASSERT ends only the
                                                         // lambda, not the test. WriteOnly empties the file
                                                         // first, so the lone brace is all that is left,
                                                         // which is not valid JSON.
                                                         ASSERT_TRUE(status.open(QIODevice::WriteOnly));
                                                         status.write("{");
                                                       },
                                                       false}),
                         [](const ::testing::TestParamInfo<RebuildCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LibrarySyncStateTest, OlderPackagesStoreFilesWithoutExtension) {
  SyncInfoFile info = libraryInfo(QStringLiteral("old-ws"));
  // The package's own version decides the extension: 2 gives none, while the default test package
  // gives ".dat".
  info.apiVersion = 2;
  TestPackage package(info);
  std::unique_ptr<LibrarySyncState> state = LibrarySyncState::open(package.url(), false, nullptr);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->extForStorage(), QString());
}

TEST(LibrarySyncStateTest, ASecondOpeningOfTheSameLocalStorageIsRefused) {
  TestPackage package;
  // Has to stay alive through the second opening, since it is what holds the storage.
  std::unique_ptr<LibrarySyncState> first = LibrarySyncState::open(package.url(), false, nullptr);
  ASSERT_TRUE(first);
  QString error;
  // A refusal returns null and puts the reason in the error text.
  EXPECT_FALSE(LibrarySyncState::open(package.url(), false, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace qd::testing
