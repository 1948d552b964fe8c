// Documents dropped on sidebar nodes: the starred node stars them, the trash archives them,
// a category or contact node assigns its record (and lets the library learn from it), a tag
// node sets its tag, or removes it while Option (Alt) is held at the drop, and the tags'
// "unassigned" node clears all tags. Only the application's own item type of the open
// library instance is taken, and all changes are saved once. Main thread, main context.

#ifndef QUILLDESK_WINDOW_SIDEBAR_TREE_DROPS_H_
#define QUILLDESK_WINDOW_SIDEBAR_TREE_DROPS_H_

#include "window/sidebar/tree_object.h"

class QMimeData;

namespace qd {

class ObjectContext;
class DocumentSchema;

enum class DropOperation { None, Move };

// Move for a drop destination and a payload of the own item type; None otherwise.
DropOperation acceptsDrop(const TreeObject& node, const QMimeData& data);
// True when at least one document was handled (the context then saved, whatever the save
// says); false without a current library, for another instance's payload, or when no entry
// names a live document.
bool performDrop(const TreeObject& node, const QMimeData& data, ObjectContext& context);
// The node's action on one document.
void dropDocument(const TreeObject& node, DocumentSchema& document, ObjectContext& context);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_TREE_DROPS_H_
