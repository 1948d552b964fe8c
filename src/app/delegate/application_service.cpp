/*
 * Receives calls from other processes on the session bus and passes them to the delegate. A slot
 * logs its caller, puts a supplied activation token into the environment where activation is
 * wanted, and only then calls the delegate, so the token is in place before a window can be
 * raised. The caller's name is found in steps, from bus name to process id to process name, and
 * each failed step falls back to what is known so far.
 */
#include "app/delegate/application_service.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>

#include "app/delegate/bus_names.h"
#include "app/delegate/vx_app_delegate.h"
#include "foundation/logger.h"

namespace qd {

QString callerProcessName(const QDBusConnection& bus, const QString& sender) {
  if (!bus.interface()) return QString();
  const QDBusReply<uint> pid = bus.interface()->servicePid(sender);
  if (!pid.isValid()) return sender;
  // The kernel cuts this name to 15 characters, which "quilldesk-share" just fits, and ends it
  // with a line break that trimmed() removes.
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
  if (!comm.open(QIODevice::ReadOnly)) return QStringLiteral("pid %1").arg(pid.value());
  return QString::fromUtf8(comm.readAll().trimmed()) + QStringLiteral(" (pid %1)").arg(pid.value());
}

ApplicationService::ApplicationService(VXAppDelegate& delegate, QObject* parent) : QObject(parent), delegate_(delegate) {}

bool ApplicationService::registerOn(QDBusConnection bus) {
  // Only slots marked Q_SCRIPTABLE become callable over the bus; a new slot without the mark stays
  // unreachable.
  if (bus.registerObject(kApplicationPath, this, QDBusConnection::ExportScriptableSlots)) return true;
  LumoLogger::log().warn(QStringLiteral("The application object could not be registered on the bus"));
  return false;
}

// Wayland raises a window only with the token of the launch that asked for it.
void ApplicationService::takeActivationToken(const QVariantMap& platformData) {
  const QString token = platformData.value(QStringLiteral("activation-token")).toString();
  if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
  const QString startup = platformData.value(QStringLiteral("desktop-startup-id")).toString();
  if (!startup.isEmpty()) qputenv("DESKTOP_STARTUP_ID", startup.toUtf8());
}

void ApplicationService::Activate(const QVariantMap& platformData) {
  LumoLogger::log().info(QStringLiteral("Activate from %1").arg(callerProcessName(connection(), message().service())));
  // A call without the "activate" entry counts as a wish to activate; only an explicit false keeps
  // the token unused and is passed on to the delegate.
  const bool activate = platformData.value(QStringLiteral("activate"), true).toBool();
  if (activate) takeActivationToken(platformData);
  delegate_.activate(activate);
}

void ApplicationService::Open(const QStringList& uris, const QVariantMap& platformData) {
  LumoLogger::log().info(QStringLiteral("Open of %1 items from %2")
                             .arg(uris.size())
                             .arg(callerProcessName(connection(), message().service())));
  const bool activate = platformData.value(QStringLiteral("activate"), true).toBool();
  if (activate) takeActivationToken(platformData);
  QList<QUrl> urls;
  // Strict parsing turns a malformed text into an invalid URL, which is still appended, so
  // openItems() gets as many entries as the caller sent.
  for (const QString& uri : uris) urls.append(QUrl(uri, QUrl::StrictMode));
  delegate_.openItems(urls, activate);
}

// The action's parameters are ignored, and the token is taken without looking at an "activate"
// entry.
void ApplicationService::ActivateAction(const QString& actionName, const QVariantList&, const QVariantMap& platformData) {
  LumoLogger::log().info(
      QStringLiteral("Action %1 from %2").arg(actionName, callerProcessName(connection(), message().service())));
  takeActivationToken(platformData);
  delegate_.activateAction(actionName);
}

}  // namespace qd
