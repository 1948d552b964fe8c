/*
 * Forwards each key to one process-wide lookup that can be replaced at run time.
 */
#include "model/interface_texts.h"

#include "foundation/installed_hook.h"

namespace qd {
namespace {

InstalledHook<InterfaceTextLookup>& hook() {
  static InstalledHook<InterfaceTextLookup> shared;
  return shared;
}

}  // namespace

void setInterfaceTextLookup(InterfaceTextLookup lookup) { hook().install(std::move(lookup)); }

std::optional<QString> interfaceText(const QString& key) {
  // The shared pointer keeps this lookup alive while it runs, even if another replaces it.
  const std::shared_ptr<const InterfaceTextLookup> lookup = hook().get();
  return lookup ? (*lookup)(key) : std::nullopt;
}

}  // namespace qd
