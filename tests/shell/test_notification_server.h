// A notification server for tests: serves org.freedesktop.Notifications on its own
// connection to the (private) session bus, records every Notify and can invoke actions.

#ifndef QUILLDESK_TESTS_SHELL_TEST_NOTIFICATION_SERVER_H_
#define QUILLDESK_TESTS_SHELL_TEST_NOTIFICATION_SERVER_H_

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace qd::test {

struct ReceivedNotification {
  uint id = 0;
  QString appName;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
};

class TestNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  TestNotificationServer();
  ~TestNotificationServer() override;

  // False when the session bus is missing or the name is taken.
  bool start();
  const std::vector<ReceivedNotification>& received() const { return received_; }
  // Sends ActionInvoked for a notification, as a click would.
  void invoke(uint id, const QString& actionKey);

 public Q_SLOTS:
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
  QStringList GetCapabilities();
  void CloseNotification(uint id);

 private:
  QDBusConnection connection_;
  std::vector<ReceivedNotification> received_;
  uint nextId_ = 40;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_SHELL_TEST_NOTIFICATION_SERVER_H_
