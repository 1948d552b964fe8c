// The library's count of visible documents follows every saved change: insertions are added
// to it, anything else is counted anew, and after each step it equals a count of the store.

#include <gtest/gtest.h>

#include "library/library_sync_engine.h"
#include "library/vx_ledra_library.h"
#include "library_test_support.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"

#include <QCoreApplication>

#include <functional>
#include <vector>

namespace qd::testing {
namespace {

using Documents = std::vector<std::shared_ptr<DocumentSchema>>;

int64_t storedVisibleCount(ObjectContext& moc) {
  return qyCount(moc, DocumentSchema::kEntityName, Predicate::format(kVisibleDocumentsFormat));
}

void saveAndDeliver(ObjectContext& moc) {
  ASSERT_TRUE(qySaveAndHandleError(moc));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

TEST(DocumentCountTest, FollowsEveryKindOfSavedChange) {
  installLibrarySyncEngine();
  TestPackage package;
  // The change collection, which asks for the count, is attached once the first sync run ended.
  std::shared_ptr<VXLedraLibrary> library = openAndWaitForFirstRun(package);
  ASSERT_TRUE(library);
  ObjectContext& moc = *library->moc();
  library->handleDocumentsCount();
  ASSERT_EQ(library->count(), 0);
  Documents documents;
  const auto add = [&](bool trashed) {
    documents.push_back(insertDocument(moc));
    documents.back()->setValue(QStringLiteral("archived"), Value(trashed));
  };
  const struct {
    const char* step;
    std::function<void()> change;
    int64_t expected;
  } steps[] = {
      {"three documents", [&] { for (int i = 0; i < 3; ++i) add(false); }, 3},
      {"one already in the trash", [&] { add(true); }, 3},
      {"a tag", [&] { insertRecord<TagSchema>(std::nullopt, QStringLiteral("Travel"), moc); }, 3},
      {"one put in the trash", [&] { documents[0]->setValue(QStringLiteral("archived"), Value(true)); }, 2},
      {"brought back", [&] { documents[0]->setValue(QStringLiteral("archived"), Value(false)); }, 3},
      {"the trashed one brought back", [&] { documents[3]->setValue(QStringLiteral("archived"), Value(false)); }, 4},
      {"one removed", [&] { moc.deleteObject(documents[1]); }, 3},
      {"one marked deleted", [&] { documents[2]->setValue(QStringLiteral("deleted_"), Value(true)); }, 2},
      {"two added and one trashed at once",
       [&] {
         add(false);
         add(false);
         documents[0]->setValue(QStringLiteral("archived"), Value(true));
       },
       3},
  };
  for (const auto& step : steps) {
    step.change();
    saveAndDeliver(moc);
    EXPECT_EQ(library->count(), step.expected) << step.step;
    EXPECT_EQ(storedVisibleCount(moc), step.expected) << step.step;
  }
  library->close();
}

// At opening the count is that of every stored record: the first request counts the visible
// documents rather than adding to that.
TEST(DocumentCountTest, TheFirstRequestAfterOpeningCountsTheVisibleDocuments) {
  TestPackage package;
  {
    std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
    for (bool trashed : {false, false, true}) insertDocument(*library->moc())->setValue(QStringLiteral("archived"), Value(trashed));
    ASSERT_TRUE(qySaveAndHandleError(*library->moc()));
    library->close();
  }
  std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
  ASSERT_EQ(library->count(), 3);
  library->handleDocumentCountRequest({{QStringLiteral("inserted"), Value(1)}});
  EXPECT_EQ(library->count(), 2);
  library->close();
}

}  // namespace
}  // namespace qd::testing
