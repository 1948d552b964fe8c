/*
 * Turns a payload dropped on a sidebar node into changes on documents. performDrop checks the
 * payload against the open library, fetches each listed document and passes it to dropDocument,
 * which changes it by the node's kind without saving; the save follows once after the loop.
 * acceptsDrop looks at the node's kind and the format only, so a payload it accepts can still be
 * refused at the drop.
 */
#include "window/sidebar/tree_drops.h"

#include "foundation/pasteboard_items.h"
#include "library/vx_ledra_library.h"
#include "model/document_tags.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "model/smart_assignment.h"
#include "platform/store/context_operations.h"
#include "uikit/modifier_keys.h"

#include <QMimeData>

#include <algorithm>

namespace qd {
namespace {

// The node's record, when it is one of the class its kind stands for.
std::shared_ptr<BaseSchema> nodeRecord(const TreeObject& node, ObjectContext& context, const QString& entity) {
  if (!node.objectId()) return nullptr;
  auto record = std::dynamic_pointer_cast<BaseSchema>(context.existingObject(*node.objectId()));
  // A null result makes a drop on a category or contact node change nothing.
  if (!record || record->entityName() != entity || record->qyIsDeleted()) return nullptr;
  return record;
}

}  // namespace

DropOperation acceptsDrop(const TreeObject& node, const QMimeData& data) {
  if (!isDragDestination(node.kind())) return DropOperation::None;
  return data.hasFormat(kOwnPasteboardType) ? DropOperation::Move : DropOperation::None;
}

void dropDocument(const TreeObject& node, DocumentSchema& document, ObjectContext& context) {
  switch (node.kind()) {
    case TreeNodeKind::Star: document.setValue(QStringLiteral("star"), Value(true)); break;
    case TreeNodeKind::Trash: document.setValue(QStringLiteral("archived"), Value(true)); break;
    case TreeNodeKind::Category:
      if (auto category = nodeRecord(node, context, CategorySchema::kEntityName))
        qyAssignSmartCategoryWithUid(document, category->uid(), true);
      break;
    case TreeNodeKind::Contact:
      if (auto contact = nodeRecord(node, context, ContactSchema::kEntityName))
        qyAssignSmartContactWithUid(document, contact->uid(), true, true);
      break;
    case TreeNodeKind::Tag: {
      auto tag = nodeRecord(node, context, TagSchema::kEntityName);
      // The "unassigned" tag node has no object id, so nodeRecord gives null and the drop clears
      // the tags.
      if (tag && !tag->uid().isEmpty())
        qySetTag(document, tag->uid(), !optionKeyIsDown());
      else
        setQyTags(document, {});
      break;
    }
    default: break;
  }
}

bool performDrop(const TreeObject& node, const QMimeData& data, ObjectContext& context) {
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
  if (!library || !isDragDestination(node.kind())) return false;
  int handled = 0;
  for (const Value& item : decodePasteboardItems(data.data(kOwnPasteboardType))) {
    if (!item.isObject() || item.toObject().empty()) continue;
    const Value source = item[QStringLiteral("id")];
    // An item names its library by "id" and lists documents in "items"; one from another library
    // is skipped, not the whole payload.
    if (!source.isString() || source.toString() != library->uid()) continue;
    const Value entries = item[QStringLiteral("items")];
    // One entry that is not an object rules out its whole item.
    if (!entries.isArray() ||
        !std::all_of(entries.toArray().begin(), entries.toArray().end(), [](const Value& e) { return e.isObject(); }))
      continue;
    for (const Value& entry : entries.toArray()) {
      const Value uid = entry[QStringLiteral("id")];
      if (!uid.isString()) continue;
      if (auto document = fetchRecord<DocumentSchema>(uid.toString(), &context)) {
        dropDocument(node, *document, context);
        // Counts documents found, changed or not, since the result and the save depend on it.
        ++handled;
      }
    }
  }
  if (handled == 0) return false;
  qySaveAndHandleError(context);
  return true;
}

}  // namespace qd
