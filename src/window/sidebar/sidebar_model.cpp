/*
 * Keeps a private tree of Items that mirrors the nodes last given to setContent, and answers the
 * view's calls from it. An index carries its Item in the internal pointer, so index, Item and node
 * are one step apart. Display text and badges come from the node, while the editable title, the
 * tooltip and the archived state are looked up in the record on each request through recordOf.
 * Edits and drops act on the context from contextSource_, so without one the rows still show but
 * cannot be changed.
 */
#include "window/sidebar/sidebar_model.h"

#include "foundation/pasteboard_items.h"
#include "model/base_schema.h"
#include "platform/store/context_operations.h"
#include "platform/store/object_context.h"
#include "window/sidebar/tree_drops.h"

#include <QMimeData>
#include <QSize>

namespace qd {

// Each Item is held by a unique_ptr in its parent, so its address stays the same when siblings are
// inserted or moved. Indexes rely on this because they store the raw pointer. The root Item has
// neither a node nor a parent.
struct SidebarModel::Item {
  TreeObjectPtr node;
  Item* parent = nullptr;
  std::vector<std::unique_ptr<Item>> children;

  // The row is searched for on each call instead of being stored, so merge has no row numbers to
  // keep up to date.
  int row() const {
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
      if (parent->children[i].get() == this) return static_cast<int>(i);
    return -1;
  }
};

namespace {

// What a cell shows of a node; a row whose node changes only in other respects needs no repaint.
bool looksAlike(const TreeObject& a, const TreeObject& b) {
  return a.title() == b.title() && a.badge() == b.badge() && a.imageName() == b.imageName() &&
         a.count() == b.count() && a.objectId() == b.objectId() && a.isEditable() == b.isEditable();
}

}  // namespace

SidebarModel::SidebarModel(QObject* parent) : QAbstractItemModel(parent), root_(std::make_unique<Item>()) {}

SidebarModel::~SidebarModel() = default;

// An invalid index stands for the root, which lets top-level calls run through the same code as
// nested ones.
SidebarModel::Item* SidebarModel::itemOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Item*>(index.internalPointer()) : root_.get();
}

// The reverse of itemOf: the root must map back to the invalid index, because views know it only
// in that form.
QModelIndex SidebarModel::indexOf(Item* item) const {
  if (!item || item == root_.get()) return {};
  return createIndex(item->row(), 0, item);
}

void SidebarModel::setContent(const TreeContent& content) { merge(*root_, content); }

// Before step i, children 0 to i-1 already match the content, so the search starts at i. With A B
// C shown and C A D coming in, C moves to the front (C A B), A stays, D is inserted (C A D B), and
// B is left at the end and removed. Nodes without a uid compare equal and so pair up in order.
void SidebarModel::merge(Item& parent, const TreeContent& content) {
  const QModelIndex parentIndex = indexOf(&parent);
  for (size_t i = 0; i < content.size(); ++i) {
    const TreeObjectPtr& node = content[i];
    size_t found = i;
    while (found < parent.children.size() && parent.children[found]->node->uid() != node->uid()) ++found;
    if (found == parent.children.size()) {
      const int row = static_cast<int>(i);
      beginInsertRows(parentIndex, row, row);
      auto item = std::make_unique<Item>();
      item->node = node;
      item->parent = &parent;
      Item* inserted = item.get();
      parent.children.insert(parent.children.begin() + row, std::move(item));
      endInsertRows();
      // The new Item is announced without children; this call then inserts them under a parent the
      // view already knows.
      merge(*inserted, node->children());
      continue;
    }
    // The match lies below row i, so the move always goes upwards. That keeps the destination
    // outside the moved row, as beginMoveRows demands, and lets i be passed unadjusted.
    if (found != i) {
      beginMoveRows(parentIndex, static_cast<int>(found), static_cast<int>(found), parentIndex, static_cast<int>(i));
      // The pointer is taken out first, since erasing the slot would otherwise destroy the Item
      // and its subtree.
      std::unique_ptr<Item> moved = std::move(parent.children[found]);
      parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(found));
      parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(i), std::move(moved));
      endMoveRows();
    }
    Item& kept = *parent.children[i];
    // Must be compared before the old node is replaced. The new node is stored even when the row
    // looks the same, because other parts of it may differ.
    const bool repaint = !looksAlike(*kept.node, *node);
    kept.node = node;
    if (repaint) {
      const QModelIndex changed = createIndex(static_cast<int>(i), 0, &kept);
      Q_EMIT dataChanged(changed, changed);
    }
    merge(kept, node->children());
  }
  // Every child that matched a new node now sits before content.size(), so the rows after it are
  // exactly those that are gone. Their subtrees go with them.
  if (parent.children.size() > content.size()) {
    beginRemoveRows(parentIndex, static_cast<int>(content.size()), static_cast<int>(parent.children.size()) - 1);
    parent.children.resize(content.size());
    endRemoveRows();
  }
}

TreeObjectPtr SidebarModel::nodeForIndex(const QModelIndex& index) const {
  return index.isValid() ? itemOf(index)->node : nullptr;
}

// Walks depth first with an explicit stack. Children are pushed in reverse so that the first is
// popped first, which makes the result the topmost match. The root is skipped because it has no
// node to ask.
QModelIndex SidebarModel::indexForUID(const QString& uid) const {
  std::vector<Item*> pending{root_.get()};
  while (!pending.empty()) {
    Item* item = pending.back();
    pending.pop_back();
    if (item != root_.get() && item->node->uid() == uid) return indexOf(item);
    for (auto it = item->children.rbegin(); it != item->children.rend(); ++it) pending.push_back(it->get());
  }
  return {};
}

// Gives nullptr when there is no context, the node has no object id, the object is not a
// BaseSchema, or the record is marked deleted. Callers need only the one check.
std::shared_ptr<BaseSchema> SidebarModel::recordOf(const TreeObject& node) const {
  ObjectContext* context = contextSource_ ? contextSource_() : nullptr;
  if (!context || !node.objectId()) return nullptr;
  auto record = std::dynamic_pointer_cast<BaseSchema>(context->existingObject(*node.objectId()));
  return record && !record->qyIsDeleted() ? record : nullptr;
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const {
  Item* item = itemOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(item->children.size())) return {};
  return createIndex(row, 0, item->children[static_cast<size_t>(row)].get());
}

// A top-level row has the root as its parent, and indexOf turns that into the invalid index.
QModelIndex SidebarModel::parent(const QModelIndex& child) const {
  return child.isValid() ? indexOf(itemOf(child)->parent) : QModelIndex();
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(itemOf(parent)->children.size());
}

int SidebarModel::columnCount(const QModelIndex&) const { return 1; }

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
  const TreeObjectPtr node = nodeForIndex(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
      return node->title().value_or(QString());
    // The editor starts from the record's stored title; the node's title serves only when no
    // record is found.
    case Qt::EditRole: {
      const std::shared_ptr<BaseSchema> record = recordOf(*node);
      return record ? record->title() : node->title().value_or(QString());
    }
    case Qt::ToolTipRole: {
      const std::shared_ptr<BaseSchema> record = recordOf(*node);
      if (!record) return {};
      const std::optional<QString> notes = record->text(QStringLiteral("notes"));
      return notes ? QVariant(*notes) : QVariant();
    }
    case Qt::SizeHintRole:
      return QSize(-1, static_cast<int>(TreeObject::kCellHeight));
    case BadgeRole:
      return node->badge() ? QVariant(*node->badge()) : QVariant();
    case UidRole:
      return node->uid() ? QVariant(*node->uid()) : QVariant();
    case ArchivedRole: {
      const std::shared_ptr<BaseSchema> record = recordOf(*node);
      return record && record->isArchived();
    }
    default:
      return {};
  }
}

// Refuses nodes that are not editable or have no record. An unchanged title counts as success but
// neither saves nor emits.
bool SidebarModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const TreeObjectPtr node = nodeForIndex(index);
  if (!node || role != Qt::EditRole || node->isEditable() != true) return false;
  const std::shared_ptr<BaseSchema> record = recordOf(*node);
  if (!record) return false;
  const QString title = value.toString();
  if (title == record->title()) return true;
  record->setValue(QStringLiteral("title"), Value(title));
  ObjectContext* context = contextSource_();
  qySaveAndHandleError(*context);
  // DisplayRole reads the node, so the title is set there too; otherwise the row would show the
  // old one until the next setContent.
  node->setTitle(title);
  Q_EMIT dataChanged(index, index);
  return true;
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
  const TreeObjectPtr node = nodeForIndex(index);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  // Group rows stay enabled but cannot be selected.
  if (!node->isSourceGroup()) flags |= Qt::ItemIsSelectable;
  if (node->isEditable() == true) flags |= Qt::ItemIsEditable;
  if (isDragDestination(node->kind())) flags |= Qt::ItemIsDropEnabled;
  return flags;
}

QStringList SidebarModel::mimeTypes() const { return {kOwnPasteboardType}; }

Qt::DropActions SidebarModel::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }

// A negative row means the drop landed on parent itself. Otherwise the target is the node at that
// row under parent, and a row past the last child gives none.
TreeObjectPtr SidebarModel::dropTarget(int row, const QModelIndex& parent) const {
  return row < 0 ? nodeForIndex(parent) : nodeForIndex(index(row, 0, parent));
}

// The action proposed by the view is ignored; acceptsDrop alone decides.
bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const {
  const TreeObjectPtr node = dropTarget(row, parent);
  return data && node && acceptsDrop(*node, *data) == DropOperation::Move;
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent) {
  // Repeating the check here also ensures that dropTarget is not null when it is dereferenced
  // below.
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  ObjectContext* context = contextSource_ ? contextSource_() : nullptr;
  return context && performDrop(*dropTarget(row, parent), *data, *context);
}

}  // namespace qd
