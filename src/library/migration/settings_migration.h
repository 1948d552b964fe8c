// The settings of libraries of the older format, copied once into the library's records:
// the package's "Settings.plist" and this machine's user defaults become the shared
// settings record and this device's record. Each old key has one source and one target;
// a value that is missing or of another type is replaced by the key's default, so every
// target attribute is written. VXLedraLibrary::migrateSettings() runs it and marks the
// shared record so that it never runs again for that library.
//
// Main thread only: the records belong to the library's main context.

#ifndef QUILLDESK_LIBRARY_MIGRATION_SETTINGS_MIGRATION_H_
#define QUILLDESK_LIBRARY_MIGRATION_SETTINGS_MIGRATION_H_

#include "library/vx_ledra_settings.h"
#include "model/local_schema.h"
#include "model/settings_schema.h"
#include "platform/kit/user_defaults.h"

#include <QLatin1String>

namespace qd {

inline constexpr QLatin1String kOldSettingsFileName{"Settings.plist"};

// Sets every old setting on its record through the attribute's setter; saves nothing.
void copyOldSettings(const VXLedraSettings& packageFile, const UserDefaults& defaults, SettingsSchema& shared,
                     LocalSchema& local);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_MIGRATION_SETTINGS_MIGRATION_H_
