/*
 * Builds a library's sidebar with its badges filled in, and turns a list of nodes into nested
 * values. Badges are read from the nodes, so the counts must be copied into them before the list
 * is dumped.
 */
#include "window/sidebar_dump.h"

#include "library/vx_ledra_library.h"
#include "window/sidebar/sidebar_settings.h"
#include "window/sidebar/tree_factory.h"

namespace qd {
namespace {

Value optionalText(const std::optional<QString>& text) { return text ? Value(*text) : Value::null(); }

}  // namespace

Value sidebarDumpValue(const TreeContent& content) {
  ValueArray nodes;
  for (const TreeObjectPtr& node : content)
    nodes.push_back(Value{{QStringLiteral("uid"), optionalText(node->uid())},
                          {QStringLiteral("title"), optionalText(node->title())},
                          {QStringLiteral("badge"), optionalText(node->badge())},
                          {QStringLiteral("children"), sidebarDumpValue(node->children())}});
  return Value(std::move(nodes));
}

TreeContent sidebarContentWithBadges(VXLedraLibrary& library) {
  if (!library.moc()) return {};
  std::shared_ptr<VXTreeFactory> factory = VXTreeFactory::of(library);
  // A library without the module gets a factory for this call only.
  if (!factory) factory = std::make_shared<VXTreeFactory>();
  TreeContent content = factory->generateContent(*library.moc(), sidebarSettingsOf(library));
  std::unique_ptr<ObjectContext> child = library.moc()->newChildContext();
  // Unsaved changes are not in the store yet, so they rule out counting by stored data alone.
  const bool storedOnly = !library.moc()->hasChanges();
  child->performAndWait([&] { factory->updateBadgeCounts(content, *child, storedOnly); });
  // performAndWait has returned by now, so the counts are complete.
  factory->updateBadges(content);
  return content;
}

}  // namespace qd
