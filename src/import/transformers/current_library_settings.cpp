#include "import/transformers/current_library_settings.h"

#include <memory>
#include <mutex>

namespace qd {

namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<const CurrentLibrarySettingsProvider> provider;  // guarded by mutex
};

Slot& slot() {
  static Slot shared;
  return shared;
}

}  // namespace

void setCurrentLibrarySettingsProvider(CurrentLibrarySettingsProvider provider) {
  auto shared =
      provider ? std::make_shared<const CurrentLibrarySettingsProvider>(std::move(provider)) : nullptr;
  std::lock_guard lock(slot().mutex);
  slot().provider = std::move(shared);
}

CurrentLibrarySettings currentLibrarySettings() {
  std::shared_ptr<const CurrentLibrarySettingsProvider> provider;
  {
    std::lock_guard lock(slot().mutex);
    provider = slot().provider;
  }
  // Called outside the lock: the provider may itself read settings that take locks.
  return provider ? (*provider)() : CurrentLibrarySettings();
}

}  // namespace qd
