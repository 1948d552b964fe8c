/*
 * Drops document payloads straight on tree nodes, without a window, and checks the records and the
 * number of saves. acceptsDrop() answers what a node would do with a payload, performDrop()
 * applies it to the context and reports whether the drop was taken. The nodes come from one tree
 * built in SetUp, while records are fetched anew by uid for each check. A save observer counts
 * writes, which shows both that several documents share one save and that drops without effect
 * write nothing.
 */
#include "sidebar_test_support.h"

#include "foundation/pasteboard_items.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "platform/store/context_operations.h"
#include "uikit/modifier_keys.h"
#include "window/sidebar/tree_drops.h"

#include <QMimeData>
#include <QTest>
#include <QWindow>

namespace qd::testing {
namespace {

class TreeDropsTest : public SidebarLibraryTest {
 protected:
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    made_ = generateLibrary(moc(), {.documents = 30, .contacts = 3, .categories = 2, .tags = 3});
    // A snapshot that later drops do not update. A test that needs the tree after a change calls
    // build() again.
    content_ = build();
    // Registered after the library is generated, so the generator's saves are not counted and
    // saveCount_ starts at 0 for the test.
    saves_ = moc().addSaveObserver([this](const SaveNotification&) { ++saveCount_; });
  }
  void TearDown() override {
    // Removed while the context still exists; the observer captures this fixture and must not be
    // called during or after the closing.
    moc().removeObserver(saves_);
    SidebarLibraryTest::TearDown();
  }
  std::unique_ptr<QMimeData> payload(const QStringList& uids, const QString& libraryUid) {
    return documentPayload(uids, libraryUid);
  }
  std::unique_ptr<QMimeData> payload(const QStringList& uids) { return payload(uids, library_->uid()); }
  // Live documents of the library, the first n.
  QStringList liveDocuments(int n) {
    // Returns fewer than n uids if the library has fewer documents that are neither deleted nor
    // archived.
    QStringList uids;
    for (const RecordPtr& record : qyFetch(moc(), QStringLiteral("DocumentSchema"),
                                           Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE)")))
                                       .value_or(std::vector<RecordPtr>{})) {
      if (uids.size() == n) break;
      uids << record->primitiveValue(QStringLiteral("uid")).toString();
    }
    return uids;
  }
  std::shared_ptr<DocumentSchema> document(const QString& uid) { return fetchRecord<DocumentSchema>(uid, &moc()); }
  // The uid must be in the snapshot, as the lookup's result is dereferenced unchecked.
  const TreeObject& node(const QString& uid) { return *findNodeByUID(content_, uid); }

  GeneratedLibrary made_;
  TreeContent content_;
  // The handle from addSaveObserver(), needed to remove the observer; the number of saves is in
  // saveCount_.
  int saves_ = 0;
  int saveCount_ = 0;
};

TEST_F(TreeDropsTest, ThreeDocumentsOnStarredAreStarredInOneSave) {
  const QStringList uids = liveDocuments(3);
  EXPECT_EQ(acceptsDrop(node(tree_uid::kStarred), *payload(uids)), DropOperation::Move);
  EXPECT_TRUE(performDrop(node(tree_uid::kStarred), *payload(uids), moc()));
  for (const QString& uid : uids) EXPECT_TRUE(document(uid)->flag(QStringLiteral("star")));
  // Three changed documents and one save: the drop changes all records first and saves once at the
  // end.
  EXPECT_EQ(saveCount_, 1);
}

TEST_F(TreeDropsTest, TheTrashArchivesAndTheRebuildListsThemThere) {
  const QStringList uids = liveDocuments(2);
  EXPECT_TRUE(performDrop(node(tree_uid::kTrash), *payload(uids), moc()));
  const TreeContent rebuilt = build();
  // The nodes' own predicates decide where a document is listed, so evaluating them shows that it
  // has moved from one list to the other.
  const Predicate inTrash = *findNodeByUID(rebuilt, tree_uid::kTrash)->predicate();
  const Predicate all = *findNodeByUID(rebuilt, tree_uid::kAll)->predicate();
  for (const QString& uid : uids) {
    EXPECT_TRUE(inTrash.evaluate(*document(uid)));
    EXPECT_FALSE(all.evaluate(*document(uid)));
  }
}

TEST_F(TreeDropsTest, TagsAreSetRemovedWithOptionAndClearedOnTheUnassignedNode) {
  const QStringList uids = liveDocuments(2);
  const QString tag = made_.tagUids[1];
  EXPECT_TRUE(performDrop(node(tag), *payload(uids), moc()));
  for (const QString& uid : uids) EXPECT_TRUE(qyTagsUIDList(*document(uid)).contains(tag));

  QWindow window;
  window.show();
  // QTest changes the application's keyboard state along with sending the key, which is how
  // optionKeyIsDown() comes to see it. The release below is just as necessary, or later drops
  // would still remove tags.
  QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
  ASSERT_TRUE(optionKeyIsDown());
  EXPECT_TRUE(performDrop(node(tag), *payload(uids), moc()));
  QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
  ASSERT_FALSE(optionKeyIsDown());
  for (const QString& uid : uids) EXPECT_FALSE(qyTagsUIDList(*document(uid)).contains(tag));

  // The tag was just removed, so the documents are given another one; otherwise the unassigned
  // node might have nothing to clear.
  performDrop(node(made_.tagUids[0]), *payload(uids), moc());
  EXPECT_TRUE(performDrop(node(tree_uid::kTagsUnassigned), *payload(uids), moc()));
  for (const QString& uid : uids) EXPECT_TRUE(qyTagsUIDList(*document(uid)).isEmpty());
}

TEST_F(TreeDropsTest, CategoriesAndContactsAreAssignedAndTheirUnassignedNodesChangeNothing) {
  const QStringList uids = liveDocuments(1);
  const QString category = made_.categoryUids[1];
  EXPECT_TRUE(performDrop(node(category), *payload(uids), moc()));
  EXPECT_EQ(document(uids[0])->text(QStringLiteral("category")), category);
  // The stored value after one drop. Dropping on the same category again must leave it as it is,
  // not toggle or append.
  const Value afterOnce = document(uids[0])->primitiveValue(QStringLiteral("category"));
  EXPECT_TRUE(performDrop(node(category), *payload(uids), moc()));
  EXPECT_EQ(document(uids[0])->primitiveValue(QStringLiteral("category")), afterOnce);

  const QString contact = made_.contactUids[2];
  EXPECT_TRUE(performDrop(node(contact), *payload(uids), moc()));
  EXPECT_EQ(document(uids[0])->text(QStringLiteral("contact")), contact);
  const int saves = saveCount_;
  // Both drops report success although they change nothing: unlike the unassigned node for tags,
  // these two do not clear the field.
  EXPECT_TRUE(performDrop(node(tree_uid::kSendersUnassigned), *payload(uids), moc()));
  EXPECT_TRUE(performDrop(node(tree_uid::kCategoryUnassigned), *payload(uids), moc()));
  EXPECT_EQ(document(uids[0])->text(QStringLiteral("contact")), contact);
  EXPECT_EQ(document(uids[0])->text(QStringLiteral("category")), category);
  EXPECT_EQ(saveCount_, saves);  // nothing changed, so nothing to write
}

TEST_F(TreeDropsTest, OnlyDropDestinationsTakeOnlyTheOwnItemsOfThisLibrary) {
  const QStringList uids = liveDocuments(2);
  for (const QString& uid : {tree_uid::kJournal, tree_uid::kAll, tree_uid::kInbox, tree_uid::kNotPaid,
                             tree_uid::kEmpty, tree_uid::kRecent, tree_uid::kSenders, tree_uid::kTags,
                             tree_uid::kCategories, QStringLiteral("journal/2024"), QStringLiteral("journal/2024/3")}) {
    // Checked before node() is used, which would dereference null for a year or month that the
    // generated documents do not cover.
    ASSERT_TRUE(findNodeByUID(content_, uid)) << uid.toStdString();
    EXPECT_EQ(acceptsDrop(node(uid), *payload(uids)), DropOperation::None) << uid.toStdString();
    EXPECT_FALSE(performDrop(node(uid), *payload(uids), moc())) << uid.toStdString();
  }
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/invoice.pdf"))});
  for (const QString& uid : {tree_uid::kStarred, tree_uid::kTrash, made_.tagUids[0]})
    EXPECT_EQ(acceptsDrop(node(uid), files), DropOperation::None) << uid.toStdString();

  // The payload names another library, and the one after it a document that does not exist. Each
  // is refused without a save, although the starred node does take drops.
  EXPECT_FALSE(performDrop(node(tree_uid::kStarred), *payload(uids, QStringLiteral("other")), moc()));
  EXPECT_FALSE(performDrop(node(tree_uid::kStarred), *payload({QStringLiteral("nosuchdocument")}), moc()));
  EXPECT_EQ(saveCount_, 0);
}

TEST_F(TreeDropsTest, ItemsListingSeveralDocumentsAreTakenWhole) {
  const QStringList uids = liveDocuments(3);
  ValueArray entries;
  for (const QString& uid : uids) entries.push_back(Value{{QStringLiteral("id"), Value(uid)}});
  QMimeData data;
  // One well-formed item with three documents, followed by a plain string in place of an item and
  // an item whose entry is the number 7. The malformed ones must be passed over without failing
  // the drop or hiding the three documents.
  data.setData(kOwnPasteboardType,
               encodePasteboardItems({Value{{QStringLiteral("id"), Value(library_->uid())},
                                            {QStringLiteral("items"), Value(entries)}},
                                      Value(QStringLiteral("no item")),
                                      Value{{QStringLiteral("id"), Value(library_->uid())},
                                            {QStringLiteral("items"), Value(ValueArray{Value(7)})}}}));
  EXPECT_TRUE(performDrop(node(tree_uid::kStarred), data, moc()));
  for (const QString& uid : uids) EXPECT_TRUE(document(uid)->flag(QStringLiteral("star")));
}

}  // namespace
}  // namespace qd::testing
