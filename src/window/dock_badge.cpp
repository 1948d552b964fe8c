/*
 * Broadcasts the badge state as one signal and keeps nothing between calls.
 */
#include "window/dock_badge.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace qd {

bool setDockBadgeCount(qint64 count, QDBusConnection bus) {
  if (!bus.isConnected()) return false;
  QDBusMessage signal = QDBusMessage::createSignal(kLauncherEntryPath, kLauncherEntryInterface, QStringLiteral("Update"));
  // A count of -3 goes out as 0 with count-visible false; 5 goes out as 5 with true.
  const QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(std::max<qint64>(count, 0))},
                               {QStringLiteral("count-visible"), count >= 1}};
  signal << kLauncherEntryAppUri << properties;
  return bus.send(signal);
}

}  // namespace qd
