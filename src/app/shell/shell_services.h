// The services the application runs beside its window: the filing reminders and the update
// checks. Started once the first library window is open; commands without a window start
// neither.
//
// Main thread only.

#ifndef QUILLDESK_APP_SHELL_SHELL_SERVICES_H_
#define QUILLDESK_APP_SHELL_SHELL_SERVICES_H_

#include <QVariantMap>

#include <functional>

namespace qd {

// Installs the reminders on the standard defaults and the application's notifier, makes
// the shared updater, and brings the application's window forward when the user clicks one
// of its notifications (or hands the click's payload to notificationClicked, when given).
// They live until the application object is destroyed.
void startShellServices(std::function<void(const QVariantMap& payload)> notificationClicked = {});

}  // namespace qd

#endif  // QUILLDESK_APP_SHELL_SHELL_SERVICES_H_
