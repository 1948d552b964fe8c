/*
 * Sends notifications as asynchronous D-Bus calls and links later signals back to them. The id in
 * the server's reply becomes the key under which notify's payload is stored; an action signal
 * looks it up and emits activated, and a close signal removes it. Replies and signals both arrive
 * through the event loop, so the table needs no lock.
 */
#include "platform/kit/notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QStringList>

#include "platform/kit/log.h"

namespace qd {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

Notifier& Notifier::shared() {
  // Allocated once and never deleted, so no QObject or bus connection is torn down during static
  // destruction.
  static Notifier* notifier = new Notifier(QDBusConnection::sessionBus(), QStringLiteral("Quilldesk"),
                                           QStringLiteral("org.quilldesk.Quilldesk"));
  return *notifier;
}

Notifier::Notifier(const QDBusConnection& connection, const QString& appName, const QString& desktopEntry,
                   QObject* parent)
    : QObject(parent), connection_(connection), appName_(appName), desktopEntry_(desktopEntry) {
  if (!connection_.isConnected()) return;
  // Naming the service (not "any sender") makes Qt match the signals against the name's
  // current owner, so another client on the bus cannot fake a click.
  connection_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
  connection_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
}

void Notifier::notify(const QString& summary, const QString& body, const std::vector<NotifierAction>& actions,
                      const QVariantMap& payload, std::function<void(bool shown)> done) {
  // Queued so that done never runs inside notify. With this as context, the call is dropped if the
  // Notifier is destroyed first.
  const auto finish = [this, done](bool shown) {
    if (done)
      QMetaObject::invokeMethod(
          this, [done, shown] { done(shown); }, Qt::QueuedConnection);
  };
  if (!connection_.isConnected()) {
    warnOnce(QStringLiteral("no session bus: ") + connection_.lastError().message());
    finish(false);
    return;
  }
  QStringList actionList;
  // The service expects one flat list of alternating keys and labels: {default, Open} and {later,
  // Later} become default, Open, later, Later.
  for (const NotifierAction& action : actions) actionList << action.key << action.label;
  QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry_}};
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // Order and C++ types matter, as QtDBus builds the call's signature from them. The 0 replaces no
  // earlier notification, and -1 leaves the display time to the server.
  call << appName_ << uint(0) << QString() << summary << body << actionList << hints << int(-1);
  // Without auto-start a missing server answers at once instead of the bus trying to start one.
  call.setAutoStartService(false);
  // As a child of this, a pending watcher is deleted along with the Notifier, and done is then not
  // called.
  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, payload, done](QDBusPendingCallWatcher*) {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    // A refusal, a missing server and a timeout all arrive here as an error reply.
    const bool shown = !reply.isError();
    if (shown) {
      payloads_.insert(reply.value(), payload);
    } else {
      warnOnce(QStringLiteral("the notification server did not answer: ") + reply.error().message());
    }
    // Called directly, unlike in finish, because the reply is already being handled on the event
    // loop.
    if (done) done(shown);
  });
}

void Notifier::onActionInvoked(uint id, const QString& actionKey) {
  const auto found = payloads_.constFind(id);
  if (found == payloads_.constEnd()) return;  // another program's notification, or one already closed
  // The payload stays stored after an action, so a further action on the same notification still
  // finds it until the close signal comes.
  Q_EMIT activated(found.value(), actionKey);
}

// The signal also arrives for other programs' notifications; removing an id that is not in the
// table does nothing.
void Notifier::onNotificationClosed(uint id, uint) { payloads_.remove(id); }

// Both failure paths share the flag, which is never reset, so a missing bus also silences later
// warnings about the server.
void Notifier::warnOnce(const QString& why) {
  if (warned_) return;
  warned_ = true;
  LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt,
                             QStringLiteral("Notifications are not shown: ") + why);
}

}  // namespace qd
