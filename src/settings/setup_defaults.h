// The set-up of the application preferences: registers the recognition and PDF defaults,
// upgrades stored preferences of an older layout to layout 2 (once per user), loads the
// stored squeeze modes into the PDF engine and keeps "languages" in step with the
// LumoOCRDidUpdateLanguages notification.
//
// The program calls it before any command or window, so every reader sees the registered
// values. Call on the main thread (the languages observer is delivered there).

#ifndef QUILLDESK_SETTINGS_SETUP_DEFAULTS_H_
#define QUILLDESK_SETTINGS_SETUP_DEFAULTS_H_

namespace qd {

class UserDefaults;

// Works on defaults; the languages observer always writes the standard defaults and is
// added once per process, however often this runs.
void setupDefaults(UserDefaults& defaults);
// The same on the standard defaults.
void setupDefaults();

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_SETUP_DEFAULTS_H_
