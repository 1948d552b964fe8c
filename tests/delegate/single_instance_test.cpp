// One window process per session: the bus name is the lock, and later launches hand over.

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QProcess>

#include "app/delegate/bus_names.h"
#include "app/delegate/single_instance.h"
#include "delegate_fixture.h"
#include "library/vx_library_controller.h"
#include "platform/kit/user_defaults.h"
#include "text_pdf.h"

namespace qd::testing {
namespace {

// Both connections live in one process, but each name passed to connectToBus opens its own
// connection, so the bus sees two separate clients claiming the same name.
TEST(SingleInstance, OfTwoClaimsOneOwnsTheName) {
  QDBusConnection first = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("first"));
  QDBusConnection second = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
  EXPECT_EQ(claimApplicationName(first), InstanceRole::owner);
  EXPECT_EQ(claimApplicationName(second), InstanceRole::other);
  EXPECT_TRUE(isApplicationNameOwned(second));
  // `first` is still in scope, so disconnecting it by name does not yet close it. Giving the name
  // back explicitly frees it for the next test, which asserts that it becomes the owner.
  first.interface()->unregisterService(kApplicationId);
  QDBusConnection::disconnectFromBus(QStringLiteral("first"));
  QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

TEST(SingleInstance, WithoutABusEveryLaunchRunsAlone) {
  // No connection was ever opened under this name, so Qt hands back an unconnected object, which
  // stands for a session without a bus.
  EXPECT_EQ(claimApplicationName(QDBusConnection(QStringLiteral("not connected"))), InstanceRole::alone);
}

TEST(SingleInstance, AnOwnerThatDoesNotAnswerMakesTheLaunchFailWithAMessage) {
  QDBusConnection owner = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("silent"));
  ASSERT_EQ(claimApplicationName(owner), InstanceRole::owner);  // and serves no object
  QString message;
  QTextStream err(&message);
  LaunchRequest request;
  request.items = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))};
  // The request leaves through the shared session connection, a different client from "silent", so
  // the bus has to route it to the owner. Nothing answers there, and the launch reports that
  // twice: as exit code 1 and as text in `err`.
  EXPECT_EQ(forwardLaunchRequest(QDBusConnection::sessionBus(), request, err), 1);
  EXPECT_TRUE(message.startsWith(QStringLiteral("The running Quilldesk did not take the request"))) << message.toStdString();
  owner.interface()->unregisterService(kApplicationId);
  QDBusConnection::disconnectFromBus(QStringLiteral("silent"));
}

TEST(SingleInstance, LaunchArgumentsBecomeAbsoluteItemsAndOptions) {
  // The second argument is the folder that relative names are resolved against. Three arguments
  // give two items, because the option sets `activate` and is not kept as an item.
  const std::optional<LaunchRequest> request = parseLaunchRequest(
      {QStringLiteral("--no-activate"), QStringLiteral("bill.pdf"), QStringLiteral("quilldesk://import?content=JVBE")},
      QStringLiteral("/home/anna"));
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->activate);
  ASSERT_EQ(request->items.size(), 2);
  EXPECT_EQ(request->items[0], QUrl::fromLocalFile(QStringLiteral("/home/anna/bill.pdf")));
  // A link that has a scheme of its own is kept as a URL and not joined to the folder.
  EXPECT_EQ(request->items[1].scheme(), QStringLiteral("quilldesk"));
  // Neither list gives a request, so `export` and `L` are not taken for files named /export and
  // /L.
  EXPECT_FALSE(parseLaunchRequest({QStringLiteral("export"), QStringLiteral("--format")}, QStringLiteral("/")));
  EXPECT_FALSE(parseLaunchRequest({QStringLiteral("--open"), QStringLiteral("L")}, QStringLiteral("/")));
  EXPECT_TRUE(parseLaunchRequest({QStringLiteral("--remind")}, QStringLiteral("/"))->remind);
}

// Two programs started at the same moment with a file each: one keeps running as the owner,
// the other hands its file over and ends with 0; both files end up in the library.
TEST(SingleInstance, TwoLaunchesAtOnceGiveOneOwnerAndBothFilesImported) {
  // Declared first and so destroyed last: the processes in `launches` are gone before their home
  // folder is removed.
  QTemporaryDir home;
  const QUrl library = makeLibrary(home.path());
  // Starting from the system environment keeps the session bus address, so both programs and this
  // test meet on the same bus. The entries set below then move all their files into `home`.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString defaults = home.filePath(QStringLiteral("defaults.ini"));
  {
    // The braces end this object before either program starts reading the same file.
    UserDefaults stored(defaults);
    stored.setValue(kLastOpenDocumentUrlKey, Value(library.toString()));
  }
  for (const char* name : {"data", "config", "cache"}) QDir().mkpath(home.filePath(QString::fromLatin1(name)));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("QUILLDESK_DEFAULTS_FILE"), defaults);
  QStringList files;
  for (const char* name : {"a.pdf", "b.pdf"}) {
    files << home.filePath(QString::fromLatin1(name));
    QFile file(files.last());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qd::test::textPdf({QString::fromLatin1(name)}));
  }
  // QProcess can be neither copied nor moved, so the vector holds pointers.
  std::vector<std::unique_ptr<QProcess>> launches;
  for (const QString& file : files) {
    launches.push_back(std::make_unique<QProcess>());
    launches.back()->setProcessEnvironment(env);
    launches.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Both are started before either is waited for, so that they really compete for the name.
    launches.back()->start(QStringLiteral(QUILLDESK_PROGRAM), {file});
  }
  for (auto& launch : launches) ASSERT_TRUE(launch->waitForStarted());
  // The one that hands over ends soon; the owner keeps running.
  ASSERT_TRUE(waitUntil([&] {
    return launches[0]->state() == QProcess::NotRunning || launches[1]->state() == QProcess::NotRunning;
  }));
  // Which one wins is not known beforehand. Should both have ended, the first is taken as `other`
  // and the check below that the owner still runs fails.
  QProcess& other = launches[0]->state() == QProcess::NotRunning ? *launches[0] : *launches[1];
  QProcess& owner = &other == launches[0].get() ? *launches[1] : *launches[0];
  EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(other.exitCode(), 0);
  EXPECT_EQ(owner.state(), QProcess::Running);
  EXPECT_TRUE(isApplicationNameOwned(QDBusConnection::sessionBus()));

  // Both files are in the owner's library, as its scripting export says.
  QString exported;
  // The import may still be going on after the handover, so the export is asked for again until
  // both files show up, for up to 30 seconds.
  ASSERT_TRUE(waitUntil([&] {
    QDBusMessage call = QDBusMessage::createMethodCall(kApplicationId, kScriptingPath, kScriptingInterface,
                                                       QStringLiteral("Export"));
    call << QVariantMap{{QStringLiteral("format"), QStringLiteral("json")}};
    // An error reply counts as an empty export and leads to another try.
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call);
    exported = reply.isValid() ? reply.value() : QString();
    // The quotes make the whole title match: `data.pdf` would not pass for `a.pdf`.
    return exported.contains(QStringLiteral("\"a.pdf\"")) && exported.contains(QStringLiteral("\"b.pdf\""));
  }, 30000)) << exported.toStdString();
  // The owner is asked to quit and given 20 seconds, so its normal way out is tested too.
  owner.terminate();
  EXPECT_TRUE(owner.waitForFinished(20000));
}

}  // namespace
}  // namespace qd::testing
