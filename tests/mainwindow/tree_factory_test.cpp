/*
 * Checks the sidebar tree that build() makes from a generated library, and the counts shown on its
 * nodes. Tests fill the store through moc(), switch settings, build a TreeContent and look nodes
 * up by UID; a content is a snapshot, so a change shows only in a later build. Counting is checked
 * by evaluating the same predicate twice, once through the store or the factory and once with
 * countInMemory, which serves as the reference. Badges take two steps: updateBadgeCounts computes
 * the numbers in a child context, then updateBadges puts them on the nodes.
 */
#include "sidebar_test_support.h"

#include "platform/kit/dates.h"
#include "platform/store/context_operations.h"
#include "platform/store/entity_model.h"
#include "platform/store/sql_predicate.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"

#include <QThread>

namespace qd::testing {
namespace {

using TreeFactoryTest = SidebarLibraryTest;

TEST_F(TreeFactoryTest, TheListHasTheFixedNodesInOrder) {
  generateLibrary(moc(), {.documents = 40});
  // The whole list is compared, so an added, missing or moved node fails here. The trash comes
  // before the journal although its UID starts with the journal's.
  EXPECT_EQ(uidsOf(build()),
            (std::vector<QString>{"all", "filter/inbox", "filter/notpaid", "filter/starred", "filter/empty",
                                  "filter/recent", "journal/trash", "journal", "senders", "categories", "tags"}));
}

TEST_F(TreeFactoryTest, TreesBuiltTwiceAreEqualAndANewYearMakesThemDiffer) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 60, .years = 2});
  const TreeContent first = build();
  EXPECT_TRUE(treeContentsEqual(first, build()));
  auto document = std::dynamic_pointer_cast<DocumentSchema>(moc().existingObject(made.documents[0]));
  // Clearing both flags makes sure the document is neither archived nor trashed, whatever the
  // generator gave it, before its date moves to a year of its own.
  document->setValue(QStringLiteral("archived"), Value(false));
  document->setValue(QStringLiteral("deleted_"), Value(false));
  document->setValue(QStringLiteral("date"), Value(dateWithYear(2010, 3, 3)));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  const TreeContent second = build();
  EXPECT_FALSE(treeContentsEqual(first, second));
  // A year node's UID is the journal's followed by the year, so 2010 gives journal/2010.
  EXPECT_TRUE(findNodeByUID(second, QStringLiteral("journal/2010")));
}

TEST_F(TreeFactoryTest, SettingsGateTheirNodes) {
  generateLibrary(moc(), {.documents = 10});
  const struct {
    const char* setting;
    QString uid;
  } gates[] = {{"sShowPayment", "filter/notpaid"},
               {"sShowContact", "senders"},
               {"sShowCategory", "categories"},
               {"sShowTag", "tags"}};
  // Both values are written explicitly, so the outcome does not hang on a default. Each gate is
  // left on when its round ends, and each check builds afresh because an earlier content would not
  // follow the setting.
  for (const auto& gate : gates) {
    setShared(gate.setting, Value(false));
    EXPECT_FALSE(findNodeByUID(build(), gate.uid)) << gate.setting;
    setShared(gate.setting, Value(true));
    EXPECT_TRUE(findNodeByUID(build(), gate.uid)) << gate.setting;
  }
}

TEST_F(TreeFactoryTest, GroupsWithoutRecordsKeepTheirUnassignedNode) {
  generateLibrary(moc(), {.documents = 5, .contacts = 0, .categories = 0, .tags = 0});
  const TreeContent content = build();
  // The category pair is irregular: the group is "categories" but its unassigned child starts with
  // "category". The other two reuse the group's UID as prefix.
  for (const auto& [group, unassigned] : std::vector<std::pair<QString, QString>>{
           {"senders", "senders/unassigned"}, {"categories", "category/unassigned"}, {"tags", "tags/unassigned"}}) {
    TreeObjectPtr node = findNodeByUID(content, group);
    ASSERT_TRUE(node);
    // Has to stop the test when it fails, since the next line indexes the first child.
    ASSERT_EQ(node->children().size(), 1u);
    EXPECT_EQ(node->children()[0]->uid(), unassigned);
    EXPECT_FALSE(node->isLeaf());
  }
}

TEST_F(TreeFactoryTest, RecordsAreSortedByTitleWithTheUnassignedNodeLast) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 5, .contacts = 3});
  TreeObjectPtr group = findNodeByUID(build(), QStringLiteral("senders"));
  ASSERT_TRUE(group);
  // Three contacts give four children: indexes 0 to 2 are the contacts in the generator's order,
  // index 3 is the unassigned node. The checks below rely on these positions.
  EXPECT_EQ(uidsOf(group->children()), (std::vector<QString>{made.contactUids[0], made.contactUids[1],
                                                             made.contactUids[2], "senders/unassigned"}));
  EXPECT_EQ(group->children()[0]->isEditable(), true);
  EXPECT_EQ(group->children()[3]->isEditable(), false);
  // A node made from a record carries that record's object ID, which the badge test uses to tell
  // record nodes from the others.
  EXPECT_TRUE(group->children()[0]->objectId());
}

TEST_F(TreeFactoryTest, HidingArchivedRecordsLeavesThemOut) {
  auto category = insertRecord<CategorySchema>(QStringLiteral("archivedcategory"), QStringLiteral("Old"), moc());
  category->setValue(QStringLiteral("archived"), Value(true));
  setShared("sShowCategory", Value(true));
  EXPECT_TRUE(findNodeByUID(build(), QStringLiteral("archivedcategory")));
  // With this key set to true the archived category is missing from the tree; the build before it,
  // with the key untouched, still has the node.
  library_->settingsLocal()->setValue(QStringLiteral("lShowArchived"), Value(true));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  EXPECT_FALSE(findNodeByUID(build(), QStringLiteral("archivedcategory")));
}

TEST_F(TreeFactoryTest, TheRecentThresholdFollowsTheNewestImportAndTheReset) {
  // Noon is chosen so that "now" and the start of the day differ: a threshold that returned the
  // current time would fail the first check.
  Clock::setNowForTesting(dateWithYear(2024, 5, 7).addSecs(12 * 3600));
  EXPECT_EQ(recentImportThreshold(moc(), 0), dateWithYear(2024, 5, 7));  // nothing: the start of today
  auto document = insertDocument(moc());
  const QDateTime created = dateWithYear(2024, 5, 5).addSecs(10 * 3600);
  document->setValue(QStringLiteral("importGroupDate"), Value(created));
  document->setValue(QStringLiteral("dateCreated"), Value(created));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // The threshold lies one day before the newest import: 5 May 10:00 gives 4 May 10:00.
  EXPECT_EQ(recentImportThreshold(moc(), 0), dateWithYear(2024, 5, 4).addSecs(10 * 3600));
  const QDateTime reset = dateWithYear(2024, 5, 6);
  // The later of the two moments wins: a reset on 6 May is after 4 May 10:00 and replaces it,
  // while the reset on 1 May below is before it and changes nothing. A float of this size steps by
  // 128 seconds, so only multiples of 128 pass unrounded; midnight UTC on 6 May 2024, 1714953600,
  // is one.
  EXPECT_EQ(recentImportThreshold(moc(), float(reset.toSecsSinceEpoch())), reset);
  EXPECT_EQ(recentImportThreshold(moc(), float(dateWithYear(2024, 5, 1).toSecsSinceEpoch())),
            dateWithYear(2024, 5, 4).addSecs(10 * 3600));
}

// Grouped in the store when it holds everything, one count each while the context has
// unsaved changes (here an unsaved document that changes several counts).
class BadgeCountTest : public SidebarLibraryTest, public ::testing::WithParamInterface<bool> {};

// Runs once per parameter value. Whichever way the factory counts, each result has to equal the
// in-memory count of the same predicate, so the two ways are never compared with each other
// directly.
TEST_P(BadgeCountTest, EveryBadgeCountEqualsTheInMemoryCount) {
  const bool storedOnly = GetParam();
  // The fixed seed keeps the library the same between runs. The 10 contacts, 5 categories and 6
  // tags are the 21 record nodes expected at the end.
  GeneratedLibrary made = generateLibrary(moc(), {.seed = 3, .documents = 400, .contacts = 10, .categories = 5, .tags = 6, .years = 3});
  setShowUnconfirmed(true);
  // Tag lists written by other hands than the store's: spaced, out of order, twice, with a
  // member that is no Boolean, no JSON at all.
  const QByteArray first = made.tagUids[0].toUtf8(), second = made.tagUids[1].toUtf8();
  // In order: spaces and reversed keys, one member false, the same key twice, a number in place of
  // a Boolean, plain text, and an empty object. A count that merely searched the stored text for a
  // UID would go wrong on several of them.
  for (const QByteArray& tags : {"{ \"" + second + "\": true, \"" + first + "\": true }",
                                 "{\"" + second + "\":true,\"" + first + "\":false}",
                                 "{\"" + first + "\":true,\"" + first + "\":true}",
                                 "{\"" + first + "\":true,\"" + second + "\":1}", QByteArray("tags"),
                                 QByteArray("{}")})
    insertDocument(moc())->setValue(QStringLiteral("tagsJson"), Value(tags));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  if (!storedOnly) {
    // Left unsaved on purpose. Its contact, date and tag touch a sender, a period and a tag node
    // at once, so a count that read only the store would miss it in each.
    auto unsaved = insertDocument(moc());
    unsaved->setValue(QStringLiteral("contact"), Value(made.contactUids[1]));
    unsaved->setValue(QStringLiteral("date"), Value(dateWithYear(2023, 4, 4)));
    unsaved->setValue(QStringLiteral("tagsJson"), Value(QByteArray(R"({")") + made.tagUids[2].toUtf8() + "\":true}"));
  }
  const TreeContent content = build();
  // The child context sees its parent's unsaved changes, which the unsaved variant needs for its
  // counts.
  std::unique_ptr<ObjectContext> child = moc().newChildContext();
  QThread* counting = nullptr;
  // Other counts of the same pass: live or not, the dock badge's among them.
  const std::vector<Predicate> others = {
      Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE) AND (confirmed == nil OR confirmed == false)")),
      Predicate::format(QStringLiteral("deleted_ <> TRUE AND confirmed <> TRUE")), Predicate::truePredicate()};
  std::vector<int64_t> counted;
  // The block runs on the child's own thread while this one waits, so the captured locals can be
  // written by reference. The thread noted inside is compared afterwards to prove that the
  // counting left the calling thread.
  child->performAndWait([&] {
    counting = QThread::currentThread();
    counted = factory_.updateBadgeCounts(content, *child, storedOnly, others);
  });
  EXPECT_NE(counting, QThread::currentThread());
  ASSERT_EQ(counted.size(), others.size());
  // Results come back in the order the predicates were passed in.
  for (size_t i = 0; i < others.size(); ++i) EXPECT_EQ(counted[i], countInMemory(others[i])) << i;
  // Has to follow updateBadgeCounts, whose numbers it turns into badge texts.
  factory_.updateBadges(content);
  int badges = 0, records = 0;
  forEachNode(content, [&](TreeObject& node) {
    if (node.badgePredicate()) {
      ++badges;
      const int64_t expected = countInMemory(*node.badgePredicate());
      // A count of zero is expected as no badge at all, not as the text "0".
      EXPECT_EQ(node.badge(), expected ? std::optional<QString>(QString::number(expected)) : std::nullopt)
          << node.uid()->toStdString();
    }
    if (node.objectId()) {
      ++records;
      // The count uses the node's own predicate, not the badge's, so it is checked even on record
      // nodes without a badge.
      EXPECT_EQ(node.count(), countInMemory(*node.predicate())) << node.uid()->toStdString();
    }
  });
  // Guards against an empty pass: without these totals the loop would succeed on a tree that had
  // no badges or records.
  EXPECT_GT(badges, 40);
  EXPECT_EQ(records, 21);
}

INSTANTIATE_TEST_SUITE_P(StoredOrUnsaved, BadgeCountTest, ::testing::Bool());

TEST_F(TreeFactoryTest, TagPredicatesRunInTheStoreWithoutRemainder) {
  GeneratedLibrary made = generateLibrary(moc(), {.documents = 100, .tags = 4});
  const EntityDescription* documents = ObjectModel::shared()->entity(QStringLiteral("DocumentSchema"));
  const TreeContent content = build();
  // One tag and the unassigned node cover both shapes of tag predicate, membership in the list and
  // an empty list.
  for (const QString& uid : {made.tagUids[0], QString(tree_uid::kTagsUnassigned)}) {
    TreeObjectPtr node = findNodeByUID(content, uid);
    ASSERT_TRUE(node);
    // A remainder is what the store could not evaluate itself. None may be left for tag
    // predicates, and the count below shows that the compiled form still means the same.
    EXPECT_FALSE(compilePredicate(node->predicate(), *documents).remainder) << uid.toStdString();
    EXPECT_EQ(qyCount(moc(), QStringLiteral("DocumentSchema"), *node->predicate()), countInMemory(*node->predicate()));
  }
}

TEST_F(TreeFactoryTest, TagCountsTreatOddStoredTextsAsTheRecordsDo) {
  const struct {
    const char* stored;
    // Only a member that is the Boolean true makes a tag. So {"t1":false}, the number 1, an array
    // and broken text all count as a document without tags, as does an attribute never set.
    int64_t inTag, withoutTags;
  } cases[] = {{R"({"t1":true,"t2":true})", 1, 0}, {R"({"t1":false})", 0, 1}, {R"({})", 0, 1},
               {R"({"t1":1})", 0, 1},               {"not json", 0, 1},         {R"(["t1"])", 0, 1},
               {nullptr, 0, 1}};
  // A removed document stays as a tombstone, which lists count no more than they count trashed ones.
  const Predicate inTag =
      Predicate::format(QStringLiteral("%@ IN qyTagsUIDList AND deleted_ <> TRUE"), {Value(QStringLiteral("t1"))});
  const Predicate withoutTags = Predicate::format(QStringLiteral("qyTagsUIDList.@count == 0 AND deleted_ <> TRUE"));
  // One document exists per round, so each expected count is 0 or 1 and a wrong one points at its
  // stored text.
  for (const auto& c : cases) {
    auto document = insertDocument(moc());
    if (c.stored) document->setValue(QStringLiteral("tagsJson"), Value(QByteArray(c.stored)));
    ASSERT_TRUE(qySaveAndHandleError(moc()));
    EXPECT_EQ(qyCount(moc(), QStringLiteral("DocumentSchema"), inTag), c.inTag) << (c.stored ? c.stored : "unset");
    EXPECT_EQ(qyCount(moc(), QStringLiteral("DocumentSchema"), withoutTags), c.withoutTags)
        << (c.stored ? c.stored : "unset");
    EXPECT_EQ(countInMemory(inTag), c.inTag);
    EXPECT_EQ(countInMemory(withoutTags), c.withoutTags);
    // Ends the round: flagged, deleted and saved, the document no longer counts, and the next case
    // starts from zero again.
    document->setQyIsDeleted(true);
    moc().deleteObject(document);
    ASSERT_TRUE(qySaveAndHandleError(moc()));
  }
}

TEST_F(TreeFactoryTest, BadgesOfRecordsAndPeriodsOnlyWhileUnconfirmedAreShown) {
  generateLibrary(moc(), {.documents = 30});
  const TreeContent hidden = build();
  // The inbox keeps its badge whatever the setting; the unassigned sender gains one only when
  // unconfirmed documents are shown, and the trash has none even then.
  EXPECT_TRUE(findNodeByUID(hidden, QStringLiteral("filter/inbox"))->badgePredicate());
  EXPECT_FALSE(findNodeByUID(hidden, QStringLiteral("senders/unassigned"))->badgePredicate());
  EXPECT_FALSE(findNodeByUID(hidden, QStringLiteral("all"))->badgePredicate());
  setShowUnconfirmed(true);
  const TreeContent shown = build();
  EXPECT_TRUE(findNodeByUID(shown, QStringLiteral("senders/unassigned"))->badgePredicate());
  EXPECT_FALSE(findNodeByUID(shown, QStringLiteral("journal/trash"))->badgePredicate());
}

}  // namespace
}  // namespace qd::testing
