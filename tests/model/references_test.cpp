// Contact and category references of documents and finding or making one by title.

#include "model_fixture.h"

#include "model/record_lookup.h"

#include <atomic>

namespace qd {
namespace {

using ReferencesTest = ModelTest;

TEST_F(ReferencesTest, ReferencesFindArchivedButNotDeletedRecords) {
  // The contact is deleted before the document names it, so detaching cannot have cleared the
  // reference. The document does hold "c1", and the lookup itself must refuse the deleted record.
  insertRecord<ContactSchema>("c1", "Acme", moc())->setQyIsDeleted(true);
  insertRecord<CategorySchema>("k1", "Travel", moc())->setValue("archived", true);
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  document->setValue("contact", Value("c1"));
  document->setValue("category", Value("k1"));
  EXPECT_FALSE(document->qyContact());
  EXPECT_FALSE(document->qyContactTitle());
  // An archived record is still found, so old documents keep showing their category.
  EXPECT_EQ(document->qyCategoryTitle(), "Travel");
  EXPECT_EQ(document->value("qyCategoryTitle"), Value("Travel"));
}

TEST_F(ReferencesTest, TitleIsCleanedBeforeTheSearch) {
  auto contact = insertRecord<ContactSchema>("c1", "acme corp", moc());
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  // The outer blanks go and inner runs shrink to one, giving "Acme Corp", which matches "acme
  // corp" without regard to case. The existing contact is returned and no second one is made.
  EXPECT_EQ(document->qyAssignByTitleWithEntityName("ContactSchema", "  Acme   Corp ", std::nullopt), contact);
  EXPECT_FALSE(document->text("contact")) << "the document itself is not changed";
}

TEST_F(ReferencesTest, BlankTitleFindsAndMakesNothing) {
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  // The title is empty once cleaned. The call must return nothing before it makes a record, or a
  // contact without a title would appear.
  EXPECT_FALSE(document->qyAssignByTitleWithEntityName("ContactSchema", " \t  ", std::nullopt));
  EXPECT_TRUE(all<ContactSchema>(moc()).empty());
}

TEST_F(ReferencesTest, ADeletedRecordWithTheTitleGivesWayToANewOne) {
  auto contact = insertRecord<ContactSchema>("c1", "Acme Corp", moc());
  contact->setQyIsDeleted(true);
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  auto found = document->qyAssignByTitleWithEntityName("ContactSchema", "Acme Corp", std::nullopt);
  ASSERT_TRUE(found);
  EXPECT_NE(found, contact);
  // The reference is resolved by uid and skips deleted records, so the title shows only if the new
  // contact has a uid of its own, different from "c1".
  document->setValue("contact", found->uid());
  EXPECT_EQ(document->qyContactTitle(), "Acme Corp") << "the document shows its contact";
}

TEST_F(ReferencesTest, InTheMainContextTheNewRecordStaysUnsaved) {
  auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // No such category exists, so one is made and the given uid is used for it.
  auto made = document->qyAssignByTitleWithEntityName("CategorySchema", "Travel", QString("k1"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->uid(), "k1");
  EXPECT_EQ(made->title(), "Travel");
  // The record is still a pending insertion: in the main context, saving is left to the caller.
  EXPECT_TRUE(made->isInserted());
  EXPECT_TRUE(std::dynamic_pointer_cast<CategorySchema>(made));
}

// Imports run in child contexts at the same time; both name the same new sender.
TEST_F(ReferencesTest, ParallelChildrenNamingANewTitleMakeOneRecord) {
  constexpr int kChildren = 4;
  std::vector<std::unique_ptr<ObjectContext>> children;
  // Sized before the work starts and never resized, so each child can write its own element
  // without a lock.
  std::vector<QString> uids(kChildren);
  std::atomic<int> finished{0};
  for (int i = 0; i < kChildren; ++i) {
    children.push_back(moc().newChildContext());
    // The lambda captures this plain pointer by value. The vector may move its unique_ptrs as it
    // grows, but the context they own stays where it is.
    ObjectContext* child = children.back().get();
    child->perform([child, i, &uids, &finished] {
      auto document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*child);
      // Even and odd children spell the name in different case, with an umlaut, so matching must
      // fold more than ASCII letters.
      auto contact = document->qyAssignByTitleWithEntityName("ContactSchema", i % 2 ? "MÜLLER gmbh" : "Müller GmbH",
                                                              std::nullopt);
      // The contact must belong to the child's own context, not to the parent's. If a check fails
      // the uid stays empty, and the comparisons below report it.
      if (contact && std::dynamic_pointer_cast<ContactSchema>(contact) && contact->context() == child)
        uids[i] = contact->uid();
      // Counted last and also after a failure, so the wait ends and the uids are written before
      // the main thread reads them.
      ++finished;
    });
  }
  ASSERT_TRUE(spinUntil([&] { return finished == kChildren; }));
  children.clear();
  for (int i = 1; i < kChildren; ++i) EXPECT_EQ(uids[i], uids[0]);
  EXPECT_FALSE(uids[0].isEmpty());
  EXPECT_FALSE(moc().hasChanges()) << "the record was saved to the store at once";
  reopen();
  // Read from the reopened store, so this counts what was really saved: one contact for four
  // requests.
  auto contacts = all<ContactSchema>(moc());
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0]->uid(), uids[0]);
}

// The uid of the record found or made for a new document of the child; empty for none.
QString assignedUid(ObjectContext& child, const QString& title, const std::optional<QString>& uid) {
  auto record =
      DocumentSchema::qyMakeDocumentSchemaWithMOC(child)->qyAssignByTitleWithEntityName("CategorySchema", title, uid);
  return record ? record->uid() : QString();
}

TEST_F(ReferencesTest, ASecondChildFindsWhatTheFirstMade) {
  auto first = moc().newChildContext();
  auto second = moc().newChildContext();
  QString made, found;
  std::atomic<int> finished{0};
  first->perform([&] {
    made = assignedUid(*first, "Travel", QString("k1"));
    // Queued only after the first child has its record, which fixes the order. The second asks in
    // lower case and without a uid, so "k1" can come only from the record already made.
    second->perform([&] {
      found = assignedUid(*second, "travel", std::nullopt);
      ++finished;
    });
  });
  ASSERT_TRUE(spinUntil([&] { return finished == 1; }));
  first.reset();  // its work may still be returning from the perform on the second
  second.reset();
  EXPECT_EQ(made, "k1");
  EXPECT_EQ(found, "k1");
}

}  // namespace
}  // namespace qd
