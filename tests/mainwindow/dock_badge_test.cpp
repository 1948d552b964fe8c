/*
 * Checks that the number of unconfirmed documents goes out as a launcher-entry signal on D-Bus.
 * The test starts a bus daemon of its own and opens two named connections to it: the controller
 * sends on one, the other records the signals in a list that the test polls. No other program's
 * signals can get into that list.
 */
#include "sidebar_test_support.h"

#include "model/document_schema.h"
#include "platform/store/context_operations.h"
#include "window/dock_badge.h"
#include "window/main_view_controller.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QWidget>

namespace qd::testing {
namespace {

// A session bus of the test's own, and what the launcher-entry signal said on it.
class PrivateBus : public QObject {
  Q_OBJECT

 public:
  // The daemon prints its address on standard output, and the constructor blocks until that line
  // arrives. If the daemon fails or stays silent there is no listener, and isUp() is false.
  PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    listener_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("listener")));
    listener_->connect(QString(), QString(), kLauncherEntryInterface, QStringLiteral("Update"), this,
                       SLOT(update(QDBusMessage)));
  }
  ~PrivateBus() override {
    // Both connections are closed by name before the daemon that serves them is killed.
    listener_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
    daemon_.kill();
    daemon_.waitForFinished();
  }
  bool isUp() const { return listener_ && listener_->isConnected(); }
  QDBusConnection sender() const { return QDBusConnection::connectToBus(address_, QStringLiteral("sender")); }

  struct Update {
    QString appUri;
    qint64 count = -1;
    bool visible = false;
  };
  std::vector<Update> updates;

 public Q_SLOTS:
  void update(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The signal carries an application URI and a property map; anything with another number of
    // arguments is ignored.
    if (arguments.size() != 2) return;
    const QVariantMap properties = qdbus_cast<QVariantMap>(arguments[1]);
    updates.push_back({arguments[0].toString(), properties.value(QStringLiteral("count")).toLongLong(),
                       properties.value(QStringLiteral("count-visible")).toBool()});
  }

 private:
  QProcess daemon_;
  QString address_;
  std::unique_ptr<QDBusConnection> listener_;
};

using DockBadgeTest = SidebarLibraryTest;

TEST_F(DockBadgeTest, TheLauncherEntryCarriesTheUnconfirmedCountAndHidesAtZero) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  for (int i = 0; i < 3; ++i) documents.push_back(insertDocument(moc()));
  // Five documents exist but three count: a confirmed one and an archived one must be left out.
  insertDocument(moc())->setValue(QStringLiteral("confirmed"), Value(true));
  insertDocument(moc())->setValue(QStringLiteral("archived"), Value(true));
  ASSERT_TRUE(qySaveAndHandleError(moc()));

  VXMainViewController controller;
  controller.setDockBadgeBus(bus.sender());
  controller.view()->show();
  ASSERT_TRUE(waitFor([&] { return !bus.updates.empty(); }));
  EXPECT_EQ(bus.updates.back().appUri, kLauncherEntryAppUri);
  EXPECT_EQ(bus.updates.back().count, 3);
  EXPECT_TRUE(bus.updates.back().visible);

  for (const auto& document : documents) document->setValue(QStringLiteral("confirmed"), Value(true));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  controller.updateBadges();
  // Earlier updates stay in the list, so the wait looks for the new count in the last entry.
  ASSERT_TRUE(waitFor([&] { return bus.updates.back().count == 0; }));
  EXPECT_FALSE(bus.updates.back().visible);
}

}  // namespace
}  // namespace qd::testing

#include "dock_badge_test.moc"
