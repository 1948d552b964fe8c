// Notifier: desktop notifications over the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
//
// Each shown notification keeps its payload until the server closes it; when the user
// invokes one of its actions, activated() hands the payload back. Without a session bus or a
// notification server a notification is dropped with one warning in the log (once per
// Notifier), and nothing waits longer than the call timeout. Only signals from the current
// owner of the service name are heard.
//
// Main thread only.

#ifndef QUILLDESK_PLATFORM_KIT_NOTIFIER_H_
#define QUILLDESK_PLATFORM_KIT_NOTIFIER_H_

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <utility>
#include <vector>

namespace qd {

struct NotifierAction {
  QString key;  // "default" is the click on the notification itself
  QString label;
};

class Notifier : public QObject {
  Q_OBJECT

 public:
  // How long a server may take to answer before the notification counts as not shown.
  static constexpr int kCallTimeoutMs = 5000;

  // The application's notifier on the session bus, as "Quilldesk" with its desktop entry.
  static Notifier& shared();

  Notifier(const QDBusConnection& connection, const QString& appName, const QString& desktopEntry,
           QObject* parent = nullptr);

  // Asks the server to show the notification. done(true) once the server took it (it
  // answered with an id), done(false) when there is no bus or server or it refused; done is
  // called later, on the event loop, never inside notify.
  void notify(const QString& summary, const QString& body, const std::vector<NotifierAction>& actions,
              const QVariantMap& payload, std::function<void(bool shown)> done = {});

 Q_SIGNALS:
  // The user invoked action actionKey of a notification that carried payload.
  void activated(const QVariantMap& payload, const QString& actionKey);

 private Q_SLOTS:
  void onActionInvoked(uint id, const QString& actionKey);
  void onNotificationClosed(uint id, uint reason);

 private:
  void warnOnce(const QString& why);

  QDBusConnection connection_;
  QString appName_;
  QString desktopEntry_;
  QHash<uint, QVariantMap> payloads_;  // server id -> payload of a shown notification
  bool warned_ = false;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_NOTIFIER_H_
