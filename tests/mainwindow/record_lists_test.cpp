/*
 * Fills a library with four contacts, one archived and one deleted, and expects a picker to list
 * the other two by title.
 */
#include "sidebar_test_support.h"

#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"
#include "window/record_lists.h"

namespace qd::testing {
namespace {

using RecordListsTest = SidebarLibraryTest;

TEST_F(RecordListsTest, PickersListLiveRecordsByTitleWithoutRegardToCase) {
  insertRecord<ContactSchema>(QStringLiteral("c1"), QStringLiteral("beta"), moc());
  insertRecord<ContactSchema>(QStringLiteral("c2"), QStringLiteral("Alpha"), moc());
  insertRecord<ContactSchema>(QStringLiteral("c3"), QStringLiteral("Gamma"), moc())->setValue(QStringLiteral("archived"), Value(true));
  insertRecord<ContactSchema>(QStringLiteral("c4"), QStringLiteral("Delta"), moc())->setQyIsDeleted(true);
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  QStringList titles;
  for (const BaseSchemaPtr& contact : pickerRecords(moc(), QStringLiteral("ContactSchema"))) titles << contact->title();
  // "beta" was inserted before "Alpha", so a list in insertion order would fail here; "Gamma" is
  // missing as archived and "Delta" as deleted.
  EXPECT_EQ(titles, (QStringList{"Alpha", "beta"}));
  // An entity with no records to offer gives an empty list.
  EXPECT_TRUE(pickerRecords(moc(), QStringLiteral("TagSchema")).empty());
}

}  // namespace
}  // namespace qd::testing
