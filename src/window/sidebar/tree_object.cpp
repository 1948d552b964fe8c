/*
 * Holds the node's rules on kind, text and equality, and the walks over lists of nodes. Each
 * predicate setter stores the predicate's text beside it, and equality compares those texts. The
 * searches and the visit of a whole list share one recursive pre-order walk, whose stop flag ends
 * it at any depth.
 */
#include "window/sidebar/tree_object.h"

#include "foundation/logger.h"

namespace qd {

// A new kind that takes drops must be listed here: the default answers false for it without any
// notice.
bool isDragDestination(TreeNodeKind kind) {
  switch (kind) {
    case TreeNodeKind::DragDestination:
    case TreeNodeKind::Star:
    case TreeNodeKind::Trash:
    case TreeNodeKind::Category:
    case TreeNodeKind::Contact:
    case TreeNodeKind::Tag:
    case TreeNodeKind::Source: return true;
    default: return false;
  }
}

// Two tests cover the whole hierarchy: Star is a Star, a DragDestination and a Plain, but
// DragDestination is not a Star.
bool isKindOf(TreeNodeKind kind, TreeNodeKind ancestor) {
  if (kind == ancestor || ancestor == TreeNodeKind::Plain) return true;
  return ancestor == TreeNodeKind::DragDestination && isDragDestination(kind);
}

QString treeNodeClassName(TreeNodeKind kind) {
  switch (kind) {
    case TreeNodeKind::Plain: return QStringLiteral("VXTreeObject");
    case TreeNodeKind::Group: return QStringLiteral("VXGroupTreeObject");
    case TreeNodeKind::Journal: return QStringLiteral("VXJournalTreeObject");
    case TreeNodeKind::Import: return QStringLiteral("VXImportTreeObject");
    case TreeNodeKind::DragDestination: return QStringLiteral("VXDragDestinationTreeObject");
    case TreeNodeKind::Star: return QStringLiteral("VXStarTreeObject");
    case TreeNodeKind::Trash: return QStringLiteral("VXTrashTreeObject");
    case TreeNodeKind::Category: return QStringLiteral("VXCategoryTreeObject");
    case TreeNodeKind::Contact: return QStringLiteral("VXContactTreeObject");
    case TreeNodeKind::Tag: return QStringLiteral("VXTagTreeObject");
    case TreeNodeKind::Source: return QStringLiteral("VXSourceTreeObject");
  }
  // Only a value outside the enumerators gets here. The switch has no default, so a compiler can
  // warn when a new kind lacks a name.
  return {};
}

TreeObject::TreeObject(TreeNodeKind kind, std::optional<QString> title) : kind_(kind), title_(std::move(title)) {}

TreeObjectPtr TreeObject::make(TreeNodeKind kind, std::optional<QString> title) {
  return std::make_shared<TreeObject>(kind, std::move(title));
}

std::optional<QString> TreeObject::badge() const {
  if (!badge_ || badge_->isEmpty() || *badge_ == QLatin1String("0")) return std::nullopt;
  return badge_;
}

void TreeObject::addChild(TreeObjectPtr child) {
  if (child) children_.push_back(std::move(child));
}

bool TreeObject::hasSettingsViewController() const {
  return kind_ == TreeNodeKind::Category || kind_ == TreeNodeKind::Contact || kind_ == TreeNodeKind::Tag;
}

namespace {

// True means stopped, and each level passes it up at once, so no sibling is visited after a hit.
// The list must hold no null node; addChild drops nulls for children, but a top-level list is its
// builder's duty.
bool enumerate(const TreeContent& nodes, const std::function<void(const TreeObjectPtr&, bool&)>& visit) {
  for (const TreeObjectPtr& node : nodes) {
    bool stop = false;
    visit(node, stop);
    if (stop) return true;
    if (enumerate(node->children(), visit)) return true;
  }
  return false;
}

QString textOf(const std::optional<Predicate>& predicate) { return predicate ? predicate->description() : QString(); }

}  // namespace

void TreeObject::setBadgePredicate(std::optional<Predicate> predicate) {
  // The text is taken first, because the next line moves the predicate away.
  badgePredicateText_ = textOf(predicate);
  badgePredicate_ = std::move(predicate);
}

void TreeObject::setPredicate(std::optional<Predicate> predicate) {
  predicateText_ = textOf(predicate);
  predicate_ = std::move(predicate);
}

bool TreeObject::enumerateChildrenRecursive(const std::function<void(const TreeObjectPtr&, bool&)>& visit) const {
  return enumerate(children_, visit);
}

TreeObjectPtr TreeObject::childNodeByUID(const std::optional<QString>& uid) const {
  if (!uid) return nullptr;
  TreeObjectPtr found;
  enumerateChildrenRecursive([&](const TreeObjectPtr& node, bool& stop) {
    // uid() falls back to the title, so a node without its own uid is found by title.
    if (node->uid() == uid) {
      found = node;
      stop = true;
    }
  });
  return found;
}

bool TreeObject::isEqual(const TreeObject& other) const {
  if (this == &other) return true;
  // The check looks at the uid set on the node, while the comparison below uses uid() and so may
  // go by title.
  if (!uid_) softAssertFailed("!!(_uid)", QString());
  // This makes equality one-sided: a Plain node can equal a Star node, but never the reverse.
  if (!isKindOf(other.kind_, kind_)) return false;
  // Comparing has_value as well tells a missing predicate from one whose text is empty.
  return uid() == other.uid() && treeContentsEqual(children_, other.children_) &&
         predicate_.has_value() == other.predicate_.has_value() && predicateText_ == other.predicateText_;
}

bool treeContentsEqual(const TreeContent& a, const TreeContent& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i]->isEqual(*b[i])) return false;
  return true;
}

TreeObjectPtr findNodeByUID(const TreeContent& content, const QString& uid) {
  TreeObjectPtr found;
  enumerate(content, [&](const TreeObjectPtr& node, bool& stop) {
    // A node with neither uid nor title never matches, not even an empty uid.
    if (node->uid() == uid) {
      found = node;
      stop = true;
    }
  });
  return found;
}

void forEachNode(const TreeContent& content, const std::function<void(TreeObject&)>& visit) {
  enumerate(content, [&](const TreeObjectPtr& node, bool&) { visit(*node); });
}

}  // namespace qd
