// What the transformers need to know of the library the user works in: its currency and
// whether ambiguous numeric dates are read month first. The library subsystem, which sits
// above the transformers, installs the provider when a library becomes current.
//
// Thread-safe: the provider is swapped atomically and called on the reading thread.

#ifndef QUILLDESK_IMPORT_TRANSFORMERS_CURRENT_LIBRARY_SETTINGS_H_
#define QUILLDESK_IMPORT_TRANSFORMERS_CURRENT_LIBRARY_SETTINGS_H_

#include <QString>
#include <functional>

namespace qd {

struct CurrentLibrarySettings {
  QString currency;         // ISO 4217 code; empty without a library
  bool monthFirst = false;  // the library's shared setting sFeatureDateFormatMDY
};

using CurrentLibrarySettingsProvider = std::function<CurrentLibrarySettings()>;

// Installs the provider; an empty one stands for "no library" (no currency, day first).
void setCurrentLibrarySettingsProvider(CurrentLibrarySettingsProvider provider);
CurrentLibrarySettings currentLibrarySettings();

}  // namespace qd

#endif  // QUILLDESK_IMPORT_TRANSFORMERS_CURRENT_LIBRARY_SETTINGS_H_
