/*
 * Rebuilds the list of one sidebar node without a window: it generates the sidebar tree, finds the
 * node, and fetches its rows through the list's own model. Each step that fails ends the call with
 * nothing, so an empty list means that the node was found but has no documents to show.
 */
#include "window/list/list_dump.h"

#include "library/vx_ledra_library.h"
#include "window/list/document_list_model.h"
#include "window/list/list_predicate.h"
#include "window/list/list_sorting.h"
#include "window/sidebar/sidebar_settings.h"
#include "window/sidebar/tree_factory.h"

namespace qd {

std::optional<QStringList> documentListUids(VXLedraLibrary& library, const QString& nodeUid, QString* error) {
  if (!library.moc()) {
    if (error) *error = QStringLiteral("the library has no store");
    return std::nullopt;
  }
  std::shared_ptr<VXTreeFactory> factory = VXTreeFactory::of(library);
  // Without a factory for the library a temporary one generates the tree.
  if (!factory) factory = std::make_shared<VXTreeFactory>();
  const TreeContent content = factory->generateContent(*library.moc(), sidebarSettingsOf(library));
  const TreeObjectPtr node = findNodeByUID(content, nodeUid);
  if (!node) {
    if (error) *error = QStringLiteral("the sidebar has no node \"%1\"").arg(nodeUid);
    return std::nullopt;
  }
  DocumentListModel model;
  model.setContext(library.moc());
  // No search text or filter applies here, just the node's predicate and the not-deleted part.
  model.setPredicate(documentListPredicate(node->predicate(), std::nullopt, std::nullopt));
  model.setSortDescriptors(listSortDescriptors(storedListSort()));
  if (std::optional<StoreError> failed = model.rearrange()) {
    if (error) *error = failed->message;
    return std::nullopt;
  }
  QStringList uids;
  for (int row = 0; row < model.rowCount(); ++row)
    if (DocumentPtr document = model.documentAt(row)) uids << document->uid();
  return uids;
}

}  // namespace qd
