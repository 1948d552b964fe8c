/*
 * Puts an object on its own named session-bus connection, so that Notify calls land in a list a
 * test can read back and ActionInvoked goes out from the same connection. Nothing answers on the
 * bus until start() has returned true.
 */
#include "test_notification_server.h"

#include <QDBusMessage>

namespace qd::test {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

TestNotificationServer::TestNotificationServer()
    : connection_(
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("test-notification-server"))) {}

TestNotificationServer::~TestNotificationServer() {
  connection_.unregisterObject(kPath);
  connection_.unregisterService(kService);
  // Qt keeps named connections in a table of its own, so this one is dropped by name; otherwise
  // the next server would be handed the same connection.
  QDBusConnection::disconnectFromBus(QStringLiteral("test-notification-server"));
}

bool TestNotificationServer::start() {
  return connection_.isConnected() && connection_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
         connection_.registerService(kService);
}

void TestNotificationServer::invoke(uint id, const QString& actionKey) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
  signal << id << actionKey;
  connection_.send(signal);
}

uint TestNotificationServer::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
  // The second argument is ignored: a call meant to replace a notification also gets a new id and
  // a new entry.
  const uint id = nextId_++;
  received_.push_back({id, appName, summary, body, actions, hints});
  return id;
}

QStringList TestNotificationServer::GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

void TestNotificationServer::CloseNotification(uint) {}

}  // namespace qd::test
