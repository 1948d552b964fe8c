/*
 * Pins down the behaviour of a single sidebar node without any store: its UID and badge rules, the
 * search among descendants, equality, and what each kind allows. Nodes are built by hand, mostly
 * through a helper that gives them the same predicate, so that a comparison fails only for the
 * property a test has changed.
 */
#include <gtest/gtest.h>

#include "window/sidebar/tree_object.h"

namespace qd::testing {
namespace {

// The title is the UID in capitals, so a result taken from the title by mistake differs from the
// UID.
TreeObjectPtr node(TreeNodeKind kind, const QString& uid, const QString& format = QStringLiteral("star == TRUE")) {
  TreeObjectPtr made = TreeObject::make(kind, uid.toUpper());
  made->setUid(uid);
  made->setPredicate(Predicate::format(format));
  return made;
}

TEST(TreeObjectTest, UidFallsBackToTheTitleAndANodeWithNeitherHasNone) {
  EXPECT_EQ(TreeObject::make(TreeNodeKind::Plain, QStringLiteral("Inbox"))->uid(), QStringLiteral("Inbox"));
  EXPECT_EQ(TreeObject::make(TreeNodeKind::Plain, std::nullopt)->uid(), std::nullopt);
}

TEST(TreeObjectTest, ABadgeOfZeroOrNothingShowsNone) {
  TreeObject badged;
  for (const char* text : {"", "0"}) {
    badged.setBadge(QString::fromLatin1(text));
    EXPECT_EQ(badged.badge(), std::nullopt) << text;
  }
  // "10" shows that only the exact text "0" is dropped, not any text with a zero in it.
  badged.setBadge(QStringLiteral("10"));
  EXPECT_EQ(badged.badge(), QStringLiteral("10"));
}

TEST(TreeObjectTest, ChildNodeByUIDFindsTheFirstDescendantInPreOrderNeverTheReceiver) {
  // The receiver shares the UID searched for, to show that it is skipped. The match under the
  // first child has to win over the root's own later child; a search level by level would return
  // that one instead.
  TreeObjectPtr root = node(TreeNodeKind::Group, QStringLiteral("x"));
  TreeObjectPtr first = node(TreeNodeKind::Plain, QStringLiteral("a"));
  TreeObjectPtr deep = node(TreeNodeKind::Plain, QStringLiteral("x"));
  first->addChild(deep);
  root->addChild(first);
  root->addChild(node(TreeNodeKind::Plain, QStringLiteral("x")));
  EXPECT_EQ(root->childNodeByUID(QStringLiteral("x")), deep);
  EXPECT_EQ(root->childNodeByUID(std::nullopt), nullptr);
  EXPECT_EQ(root->childNodeByUID(QStringLiteral("missing")), nullptr);
}

TEST(TreeObjectTest, EqualityLooksAtKindUidChildrenAndPredicateOnly) {
  TreeObjectPtr a = node(TreeNodeKind::Star, QStringLiteral("filter/starred"));
  TreeObjectPtr b = node(TreeNodeKind::Star, QStringLiteral("filter/starred"));
  // Title, badge and image now differ and equality still holds, so a change in these alone does
  // not make two trees unequal.
  b->setTitle(QStringLiteral("other title"));
  b->setBadge(QStringLiteral("4"));
  b->setImageName(QStringLiteral("Other"));
  EXPECT_TRUE(a->isEqual(*b));
  // A subclass compares equal to its base's receiver, not the other way round.
  TreeObjectPtr base = node(TreeNodeKind::DragDestination, QStringLiteral("filter/starred"));
  // The receiver's kind decides: a plain drag destination accepts the more special star node,
  // while the star refuses the general one. Swapping receiver and argument can therefore change
  // the result.
  EXPECT_TRUE(base->isEqual(*a));
  EXPECT_FALSE(a->isEqual(*base));
  EXPECT_FALSE(a->isEqual(*node(TreeNodeKind::Trash, QStringLiteral("filter/starred"))));
  EXPECT_FALSE(a->isEqual(*node(TreeNodeKind::Star, QStringLiteral("filter/starred"), QStringLiteral("star == FALSE"))));
  // Comes last because it alters b, which the checks above need without children.
  b->addChild(node(TreeNodeKind::Plain, QStringLiteral("child")));
  EXPECT_FALSE(a->isEqual(*b));
}

TEST(TreeObjectTest, KindsKnowTheirDropDestinationsAndPopovers) {
  for (TreeNodeKind kind : {TreeNodeKind::Star, TreeNodeKind::Trash, TreeNodeKind::Category, TreeNodeKind::Contact,
                            TreeNodeKind::Tag})
    EXPECT_TRUE(isDragDestination(kind)) << treeNodeClassName(kind).toStdString();
  for (TreeNodeKind kind : {TreeNodeKind::Plain, TreeNodeKind::Group, TreeNodeKind::Journal, TreeNodeKind::Import})
    EXPECT_FALSE(isDragDestination(kind)) << treeNodeClassName(kind).toStdString();
  EXPECT_TRUE(TreeObject(TreeNodeKind::Tag).hasSettingsViewController());
  EXPECT_FALSE(TreeObject(TreeNodeKind::Star).hasSettingsViewController());
  // A node given no image falls back to this name.
  EXPECT_EQ(TreeObject().imageName(), QStringLiteral("Action"));
  TreeObject group(TreeNodeKind::Group);
  // The header cell is checked on a group that is also flagged as a source group.
  group.setSourceGroup(true);
  EXPECT_EQ(group.cellName(), QStringLiteral("HeaderCell"));
}

}  // namespace
}  // namespace qd::testing
