/*
 * Holds one provider for the whole program and calls it at every read, so no settings are cached
 * here.
 */
#include "import/transformers/current_library_settings.h"

#include "foundation/installed_hook.h"

namespace qd {

namespace {

InstalledHook<CurrentLibrarySettingsProvider>& hook() {
  static InstalledHook<CurrentLibrarySettingsProvider> shared;
  return shared;
}

}  // namespace

void setCurrentLibrarySettingsProvider(CurrentLibrarySettingsProvider provider) { hook().install(std::move(provider)); }

CurrentLibrarySettings currentLibrarySettings() {
  // This reference keeps the provider alive during the call, even if another is installed
  // meanwhile.
  const std::shared_ptr<const CurrentLibrarySettingsProvider> provider = hook().get();
  return provider ? (*provider)() : CurrentLibrarySettings();
}

}  // namespace qd
