// The services the application runs beside its window: the filing reminders and the update
// checks. Started once the first library window is open; commands without a window start
// neither.
//
// Main thread only.

#ifndef QUILLDESK_APP_SHELL_SHELL_SERVICES_H_
#define QUILLDESK_APP_SHELL_SHELL_SERVICES_H_

namespace qd {

// Installs the reminders on the standard defaults and the application's notifier, makes
// the shared updater, and brings the application's window forward when the user clicks one
// of its notifications. They live until the application object is destroyed.
void startShellServices();

}  // namespace qd

#endif  // QUILLDESK_APP_SHELL_SHELL_SERVICES_H_
