// The application's badge in the desktop's dock or task bar: the launcher-entry signal
// ("com.canonical.Unity.LauncherEntry", member "Update") with the count and whether to show
// it, which docks that follow the convention read from the session bus. Main thread.

#ifndef QUILLDESK_WINDOW_DOCK_BADGE_H_
#define QUILLDESK_WINDOW_DOCK_BADGE_H_

#include <QDBusConnection>
#include <QString>

namespace qd {

inline const QString kLauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
inline const QString kLauncherEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/quilldesk");
inline const QString kLauncherEntryAppUri = QStringLiteral("application://quilldesk.desktop");

// Shows count when it is 1 or more, else hides the badge. False when the bus refused the signal.
bool setDockBadgeCount(qint64 count, QDBusConnection bus = QDBusConnection::sessionBus());

}  // namespace qd

#endif  // QUILLDESK_WINDOW_DOCK_BADGE_H_
