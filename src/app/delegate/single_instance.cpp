/*
 * Decides over the session bus whether this launch becomes the window process, and if not, passes
 * its request to the one that is. A launch first claims the name; when the role is other,
 * forwardLaunchRequest makes a single blocking call to the owner. No state is kept here between
 * the calls.
 */
#include "app/delegate/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "app/delegate/bus_names.h"
#include "foundation/logger.h"

namespace qd {

namespace {

// The owner may still be starting (loading its library): it queues the request and answers
// at once, so a short wait is enough.
constexpr int kForwardTimeoutMs = 20000;

// The bus method takes URIs as strings; full encoding keeps spaces and non-ASCII characters valid
// in them.
QStringList uriStrings(const QList<QUrl>& urls) {
  QStringList strings;
  for (const QUrl& url : urls) strings.append(url.toString(QUrl::FullyEncoded));
  return strings;
}

}  // namespace

InstanceRole claimApplicationName(QDBusConnection bus) {
  if (!bus.isConnected() || !bus.interface()) return InstanceRole::alone;
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
      kApplicationId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  // An invalid reply means the request itself failed, which differs from a name already taken:
  // nobody is known to own it, so this launch goes on alone.
  if (!reply.isValid()) {
    LumoLogger::log().warn(QStringLiteral("The bus refused the name %1: %2").arg(kApplicationId, reply.error().message()));
    return InstanceRole::alone;
  }
  if (reply.value() == QDBusConnectionInterface::ServiceRegistered) return InstanceRole::owner;
  return InstanceRole::other;
}

// Only asks, without claiming the name; a failed query counts as not owned.
bool isApplicationNameOwned(QDBusConnection bus) {
  if (!bus.isConnected() || !bus.interface()) return false;
  const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(kApplicationId);
  return reply.isValid() && reply.value();
}

int forwardLaunchRequest(QDBusConnection bus, const LaunchRequest& request, QTextStream& err) {
  const QVariantMap platformData = launchPlatformData(request.activate);
  QDBusMessage call;
  // Items win over remind: a request with both is sent as Open and the reminder is not asked for.
  if (!request.items.isEmpty()) {
    call = QDBusMessage::createMethodCall(kApplicationId, kApplicationPath, kFreedesktopApplicationInterface,
                                          QStringLiteral("Open"));
    call << uriStrings(request.items) << platformData;
  } else if (request.remind) {
    call = QDBusMessage::createMethodCall(kApplicationId, kApplicationPath, kFreedesktopApplicationInterface,
                                          QStringLiteral("ActivateAction"));
    // The empty list stands for the action's parameters; it has to be there for the call's
    // signature to match.
    call << QStringLiteral("remind") << QVariantList{} << platformData;
  } else {
    call = QDBusMessage::createMethodCall(kApplicationId, kApplicationPath, kFreedesktopApplicationInterface,
                                          QStringLiteral("Activate"));
    call << platformData;
  }
  // Waits at most 20 seconds (20000 ms). A timeout comes back as an error message, so it ends like
  // a refusal.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kForwardTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return 0;
  err << "The running Quilldesk did not take the request: " << reply.errorMessage() << '\n';
  return 1;
}

}  // namespace qd
