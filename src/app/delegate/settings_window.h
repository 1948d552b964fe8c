// The application settings window with its two panes, General then Text recognition,
// made when first shown and kept for the rest of the run (so its language list is the one
// read then).
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_SETTINGS_WINDOW_H_
#define QUILLDESK_APP_DELEGATE_SETTINGS_WINDOW_H_

#include "settings/app/settings_window.h"

namespace qd {

// The General pane checks with the shared updater (nothing without one); the Text
// recognition pane lists the recogniser's installed languages.
SettingsWindow* makeApplicationSettingsWindow(QWidget* parent = nullptr);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_SETTINGS_WINDOW_H_
