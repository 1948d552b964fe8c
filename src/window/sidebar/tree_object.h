// VXTreeObject: one node of the sidebar tree. A node stands for a set of documents (its
// predicate) and carries what the sidebar shows of it: title, image, badge. Nodes are plain
// values built by the tree factory on any thread and handed to the main thread whole; from
// then on only the main thread touches them. A node names its contact, category or tag
// record by object id only, so nothing it holds can dangle when the record goes.
//
// The uid is what survives a rebuild: selection, expansion and notifications name nodes by
// uid, and two trees compare equal when their nodes' kinds, uids, children and predicates do.

#ifndef QUILLDESK_WINDOW_SIDEBAR_TREE_OBJECT_H_
#define QUILLDESK_WINDOW_SIDEBAR_TREE_OBJECT_H_

#include "platform/store/fetch_request.h"
#include "platform/store/object_id.h"
#include "platform/store/predicate.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qd {

// The node classes of the sidebar. DragDestination is the base of the kinds that accept
// dropped documents; no node is made of it or of Source.
enum class TreeNodeKind { Plain, Group, Journal, Import, DragDestination, Star, Trash, Category, Contact, Tag, Source };

// "Of the receiver's class or a subclass": the drop destinations are subclasses of
// DragDestination, every kind one of Plain.
bool isKindOf(TreeNodeKind kind, TreeNodeKind ancestor);
bool isDragDestination(TreeNodeKind kind);
// The class name a kind stands for ("VXTreeObject", "VXStarTreeObject", ...).
QString treeNodeClassName(TreeNodeKind kind);

// The fixed uids; other parts compare with them as plain texts.
namespace tree_uid {
inline const QString kAll = QStringLiteral("all");
inline const QString kInbox = QStringLiteral("filter/inbox");
inline const QString kNotPaid = QStringLiteral("filter/notpaid");
inline const QString kStarred = QStringLiteral("filter/starred");
inline const QString kEmpty = QStringLiteral("filter/empty");
inline const QString kRecent = QStringLiteral("filter/recent");
inline const QString kTrash = QStringLiteral("journal/trash");
inline const QString kJournal = QStringLiteral("journal");
inline const QString kJournalOthers = QStringLiteral("journal/others");
inline const QString kSenders = QStringLiteral("senders");
inline const QString kCategories = QStringLiteral("categories");
inline const QString kTags = QStringLiteral("tags");
inline const QString kSendersUnassigned = QStringLiteral("senders/unassigned");
inline const QString kCategoryUnassigned = QStringLiteral("category/unassigned");
inline const QString kTagsUnassigned = QStringLiteral("tags/unassigned");
}  // namespace tree_uid

// How a node's documents stand out among the live ones, so that the badge pass can count many
// nodes with one grouped query: an attribute's value (contact == uid), a member of a key list
// (uid IN qyTagsUIDList, grouped by its stored JSON), or a date range [start, end) of a key.
// Without a member it stands for the documents without a value or with an empty list.
struct DocumentGrouping {
  enum class Kind { Attribute, KeyList, Range };
  Kind kind = Kind::Attribute;
  QString key;  // the stored attribute grouped by
  Value member;
  QDateTime start, end;
};

class TreeObject;
using TreeObjectPtr = std::shared_ptr<TreeObject>;
using TreeContent = std::vector<TreeObjectPtr>;

class TreeObject {
 public:
  static constexpr double kCellHeight = 20.0;

  explicit TreeObject(TreeNodeKind kind = TreeNodeKind::Plain, std::optional<QString> title = std::nullopt);
  static TreeObjectPtr make(TreeNodeKind kind, std::optional<QString> title);

  TreeNodeKind kind() const { return kind_; }
  QString className() const { return treeNodeClassName(kind_); }

  // The uid set, else the title; nothing for a node with neither.
  std::optional<QString> uid() const { return uid_ ? uid_ : title_; }
  bool hasOwnUid() const { return uid_.has_value(); }
  void setUid(const QString& uid) { uid_ = uid; }

  std::optional<QString> title() const { return title_; }
  void setTitle(std::optional<QString> title) { title_ = std::move(title); }
  // Nothing for an empty text or "0", so no badge shows.
  std::optional<QString> badge() const;
  void setBadge(std::optional<QString> badge) { badge_ = std::move(badge); }
  // The documents counted for the badge; nothing: the node has no badge.
  const std::optional<Predicate>& badgePredicate() const { return badgePredicate_; }
  void setBadgePredicate(std::optional<Predicate> predicate);
  // The badge predicate's text, made once: the badge passes key their counts by it.
  const QString& badgePredicateText() const { return badgePredicateText_; }
  // A named template image; "Action" when none is set.
  QString imageName() const { return imageName_.isEmpty() ? QStringLiteral("Action") : imageName_; }
  void setImageName(const QString& name) { imageName_ = name; }
  // The contact, category or tag record the node stands for.
  const std::optional<ObjectId>& objectId() const { return objectId_; }
  void setObjectId(std::optional<ObjectId> id) { objectId_ = id; }
  // The documents of the node; nothing on group headers.
  const std::optional<Predicate>& predicate() const { return predicate_; }
  void setPredicate(std::optional<Predicate> predicate);
  // The predicate's text, made once (node equality and record counts go by it).
  const QString& predicateText() const { return predicateText_; }
  const std::vector<SortDescriptor>& sorting() const { return sorting_; }
  void setSorting(std::vector<SortDescriptor> sorting) { sorting_ = std::move(sorting); }
  bool isSourceGroup() const { return sourceGroup_; }
  void setSourceGroup(bool group) { sourceGroup_ = group; }
  bool isTrash() const { return trash_; }
  void setTrash(bool trash) { trash_ = trash; }
  // True on record nodes, false on their "unassigned" nodes, nothing elsewhere.
  const std::optional<bool>& isEditable() const { return editable_; }
  void setEditable(std::optional<bool> editable) { editable_ = editable; }
  // The node's number of live documents once the badge pass has counted it; 0 before. Deleting
  // a node's record asks first when it is at least 1.
  // Set on record and journal nodes: node predicate == live AND the grouping's condition.
  const std::optional<DocumentGrouping>& grouping() const { return grouping_; }
  void setGrouping(std::optional<DocumentGrouping> grouping) { grouping_ = std::move(grouping); }
  int64_t count() const { return count_; }
  void setCount(int64_t count) { count_ = count; }
  bool isDimmed() const { return count_ < 1; }

  const TreeContent& children() const { return children_; }
  void addChild(TreeObjectPtr child);
  bool isLeaf() const { return children_.empty(); }
  QString cellName() const { return sourceGroup_ ? QStringLiteral("HeaderCell") : QStringLiteral("DataCell"); }
  // Contact, category and tag nodes offer an edit popover.
  bool hasSettingsViewController() const;

  // Walks the descendants (not this node) depth first in pre-order until `visit` sets stop;
  // true when it did.
  bool enumerateChildrenRecursive(const std::function<void(const TreeObjectPtr&, bool& stop)>& visit) const;
  // The first descendant in that order with the uid; never this node; nothing for no uid.
  TreeObjectPtr childNodeByUID(const std::optional<QString>& uid) const;

  // Same kind or a subclass of this node's, and equal uid, children and predicate. Title,
  // image, badge, sorting and record take no part.
  bool isEqual(const TreeObject& other) const;

 private:
  TreeNodeKind kind_;
  TreeContent children_;
  std::optional<QString> uid_;
  bool sourceGroup_ = false;
  std::optional<QString> title_;
  std::optional<QString> badge_;
  std::optional<Predicate> badgePredicate_;
  QString badgePredicateText_;
  QString imageName_;
  std::optional<ObjectId> objectId_;
  std::optional<Predicate> predicate_;
  QString predicateText_;
  std::vector<SortDescriptor> sorting_;
  bool trash_ = false;
  std::optional<bool> editable_;
  std::optional<DocumentGrouping> grouping_;
  int64_t count_ = 0;
};

// Element by element with node equality.
bool treeContentsEqual(const TreeContent& a, const TreeContent& b);
// The first node with the uid in the whole list, in pre-order.
TreeObjectPtr findNodeByUID(const TreeContent& content, const QString& uid);
// Calls visit for every node of the list, depth first in pre-order.
void forEachNode(const TreeContent& content, const std::function<void(TreeObject&)>& visit);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_TREE_OBJECT_H_
