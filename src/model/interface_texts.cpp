#include "model/interface_texts.h"

#include <memory>
#include <mutex>

namespace qd {
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<const InterfaceTextLookup> lookup;  // guarded by mutex
};

Slot& slot() {
  static Slot shared;
  return shared;
}

}  // namespace

void setInterfaceTextLookup(InterfaceTextLookup lookup) {
  auto shared = lookup ? std::make_shared<const InterfaceTextLookup>(std::move(lookup)) : nullptr;
  std::lock_guard lock(slot().mutex);
  slot().lookup = std::move(shared);
}

std::optional<QString> interfaceText(const QString& key) {
  std::shared_ptr<const InterfaceTextLookup> lookup;
  {
    std::lock_guard lock(slot().mutex);
    lookup = slot().lookup;
  }
  return lookup ? (*lookup)(key) : std::nullopt;
}

}  // namespace qd
