// The launch: registered defaults, the client id, the default library, the choose-library
// window, the open panel and requests that arrive before set-up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QDBusPendingCall>

#include "app/delegate/application_service.h"
#include "app/delegate/bus_names.h"
#include "app/delegate/choose_library_window.h"
#include "app/delegate/default_handler.h"
#include "app/delegate/recent_libraries.h"
#include "delegate_fixture.h"
#include "foundation/interface_notifications.h"
#include "platform/kit/notification_center.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "library/vx_ledra_library.h"
#include "library/vx_library_controller.h"
#include "model/document_schema.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "text_pdf.h"

namespace qd::testing {
namespace {

class Startup : public DelegateTest {};

TEST_F(Startup, BetaIsRegisteredOnlyOnBetaVersionsAndAStoredValueWins) {
  // `stored` without a value means that nothing is written before initialize runs. The last two
  // cases differ just in that: 1.2b3 alone gives beta, 1.2b3 with a stored false does not.
  struct Case {
    const char* version;
    std::optional<bool> stored;
    bool beta;
  } cases[] = {{"0.1.0", std::nullopt, false}, {"1.2b3", std::nullopt, true}, {"1.2b3", false, false}};
  for (const Case& c : cases) {
    // The second and third case share beta-1.2b3.ini. The third writes its own value first, so
    // what the second left there does not decide its result.
    UserDefaults defaults(folder_.filePath(QStringLiteral("beta-%1.ini").arg(QString::fromLatin1(c.version))));
    if (c.stored) defaults.setValue(QStringLiteral("Beta"), Value(*c.stored));
    // Called after the value is stored, so the registered default has to give way to it.
    VXAppDelegate::initialize(defaults, QString::fromLatin1(c.version));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("Beta")), c.beta) << c.version;
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("ReminderActive")));
    EXPECT_EQ(defaults.intValue(QStringLiteral("VXPDFDisplayMode")), 1);
  }
}

TEST_F(Startup, ASecondLaunchKeepsTheClientId) {
  UserDefaults defaults(folder_.filePath(QStringLiteral("cid.ini")));
  VXAppDelegate::initialize(defaults, QStringLiteral("0.1.0"));
  const QString cid = defaults.stringValue(QStringLiteral("cid"));
  EXPECT_EQ(cid.size(), 26);
  // A second call on the same defaults stands for the second launch. It has to find the stored id,
  // as a newly made one would differ.
  VXAppDelegate::initialize(defaults, QStringLiteral("0.1.0"));
  EXPECT_EQ(defaults.stringValue(QStringLiteral("cid")), cid);
}

TEST_F(Startup, RecentLibrariesAreNewestFirstOnceEachAtMostTenAndStillThere) {
  UserDefaults defaults(folder_.filePath(QStringLiteral("recent.ini")));
  QList<QUrl> made;
  // With a limit of ten this makes L0 to L11, two more than fit, so L0 and L1 drop out.
  for (int i = 0; i < kRecentLibrariesAtMost + 2; ++i) {
    made.append(makeLibrary(folder_.path(), QStringLiteral("L%1").arg(i)));
    noteRecentLibrary(defaults, made.last());
  }
  // The list was L11, L10 down to L2. Noting L5 again gives L5, L11, L10 and so on, still ten
  // entries.
  noteRecentLibrary(defaults, made[5]);  // again: to the front, not twice
  // Deleting L11 leaves L5, L10, L9 and so on: nine entries, with L10 second. The limit counts
  // before missing libraries are left out, so L1 does not move up into the gap.
  QDir(made[11].toLocalFile()).removeRecursively();
  const QList<QUrl> recent = recentLibraries(defaults);
  ASSERT_EQ(recent.size(), kRecentLibrariesAtMost - 1);
  EXPECT_EQ(recent.first(), made[5]);
  EXPECT_EQ(recent.at(1), made[10]);
  EXPECT_FALSE(recent.contains(made[11]));
  EXPECT_FALSE(recent.contains(made[0]));
}

TEST_F(Startup, TheInvoiceExportHandlerIsSetOnlyWhereTheUserChoseNone) {
  const QString list = folder_.filePath(QStringLiteral("mimeapps.list"));
  // The file starts with an association for another type and has no section for defaults, so the
  // handler has to add that section itself.
  writeFile(QStringLiteral("mimeapps.list"), "[Added Associations]\napplication/pdf=viewer.desktop;\n");
  EXPECT_EQ(setAsDefaultHandler(kInvoiceExportMimeType, QStringLiteral("org.quilldesk.Quilldesk.desktop"), list),
            DefaultHandlerResult::set);
  // The entry from the first call now counts as the choice. Another program gets alreadySet, and
  // the content compared below still names the first one.
  EXPECT_EQ(setAsDefaultHandler(kInvoiceExportMimeType, QStringLiteral("other.desktop"), list),
            DefaultHandlerResult::alreadySet);
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte for byte: the existing lines stay as they were and the new section follows after
  // an empty line.
  EXPECT_EQ(file.readAll(), "[Added Associations]\napplication/pdf=viewer.desktop;\n\n[Default Applications]\n"
                            "application/x-quilldesk-invoice-export=org.quilldesk.Quilldesk.desktop;\n");
}

TEST_F(Startup, OpensTheStoredLibraryAndRemembersItAsRecent) {
  std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  // Canonical paths resolve symbolic links, so a temporary folder reached through a link still
  // compares equal.
  EXPECT_EQ(QFileInfo(library->fileURL().toLocalFile()).canonicalFilePath(),
            QFileInfo(library_.toLocalFile()).canonicalFilePath());
  ASSERT_EQ(recentLibraries(UserDefaults::standard()).size(), 1);
  EXPECT_TRUE(delegate_->libraries().document()->windowController()->libraryWindow()->isVisible());
}

TEST_F(Startup, TheMostRecentLibraryComesBeforeTheStoredOne) {
  const QUrl recent = makeLibrary(folder_.path(), QStringLiteral("Recent"));
  // Noted but not opened, so at launch the recent list and the stored key name two different
  // libraries.
  noteRecentLibrary(UserDefaults::standard(), recent);
  std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  EXPECT_EQ(QFileInfo(library->fileURL().toLocalFile()).fileName(), QStringLiteral("Recent.quilldesk"));
}

TEST_F(Startup, WithoutRecentOrStoredLibraryTheChooseLibraryWindowShows) {
  // Removed before the delegate starts, since a launch with this key set would open the stored
  // library and not show the window.
  UserDefaults::standard().remove(kLastOpenDocumentUrlKey);
  VXAppDelegate& delegate = startDelegate();
  ChooseLibraryWindow* window = delegate.chooseLibraryWindow();
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  EXPECT_FALSE(delegate.currentLibrary());
  EXPECT_EQ(window->recentList()->count(), 0);
}

TEST_F(Startup, TheChooseLibraryWindowListsTheRecentLibrariesAndOpensOne) {
  const QUrl other = makeLibrary(folder_.path(), QStringLiteral("Other"));
  // The window takes plain maps with title, path and url, so it can be tested without a delegate
  // or a launch.
  const QList<QVariantMap> recent{{{QStringLiteral("title"), QStringLiteral("Other.quilldesk")},
                                   {QStringLiteral("path"), other.toLocalFile()},
                                   {QStringLiteral("url"), other}}};
  ChooseLibraryWindow window(recent);
  QUrl asked;
  // The connection is direct, so `asked` is already set when click() returns.
  QObject::connect(&window, &ChooseLibraryWindow::openRequested, [&](const QUrl& url) { asked = url; });
  ASSERT_EQ(window.recentList()->count(), 1);
  window.show();
  // save() does not create folders and would fail without this one.
  QDir().mkpath(QStringLiteral(QUILLDESK_ARTIFACTS));
  EXPECT_TRUE(window.grab().save(QStringLiteral(QUILLDESK_ARTIFACTS "/choose-library.png")));
  // The test selects no row itself, so the window must already have an entry ready for the button
  // to open.
  window.findChild<QPushButton*>(QStringLiteral("openRecent"))->click();
  EXPECT_EQ(asked, other);
}

TEST_F(Startup, TheOpenPanelOptionShowsThePanelInsteadOfOpeningALibrary) {
  // With false the fixture leaves the end of the launch to the test, which passes the open panel
  // option itself on the next line.
  VXAppDelegate& delegate = startDelegate(false);
  delegate.applicationDidFinishLaunching(true);
  QFileDialog* panel = nullptr;
  // The panel is looked up by object name among the top-level windows on each round, as it need
  // not be there when the launch call returns.
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("openLibraryPanel") && widget->isVisible())
        panel = qobject_cast<QFileDialog*>(widget);
    return panel != nullptr;
  }));
  EXPECT_FALSE(delegate.currentLibrary());
  // Closed so that no visible panel is left for a later search by the same name.
  panel->close();
}

TEST_F(Startup, ALibraryOpenedBeforeSetUpIsTheOnlyOneOpened) {
  const QUrl given = makeLibrary(folder_.path(), QStringLiteral("Given"));
  VXAppDelegate& delegate = startDelegate(false);
  // Before set-up the library is just noted. The stored library is still there too and would be
  // the one to open if this request were lost.
  delegate.openItems({given}, true);
  EXPECT_FALSE(delegate.currentLibrary());  // waits for set-up
  delegate.applicationDidFinishLaunching(false);
  ASSERT_TRUE(waitUntil([&] { return delegate.currentLibrary() != nullptr; }));
  // The wait above ends as soon as a library is open. This extra time lets a wrongly opened second
  // one show up before the name is compared.
  QTest::qWait(300);
  EXPECT_EQ(QFileInfo(delegate.currentLibrary()->fileURL().toLocalFile()).fileName(), QStringLiteral("Given.quilldesk"));
}

TEST_F(Startup, TheOpenLibraryOpenedAgainStaysOpenAndGetsTheOtherItems) {
  std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  const QString file = writeFile(QStringLiteral("again.pdf"), qd::test::textPdf({QStringLiteral("Again")}));
  // The library that is already open comes together with a new file. The file must still be
  // imported although the first item needs no work.
  delegate_->openItems({library_, QUrl::fromLocalFile(file)}, true);
  ASSERT_TRUE(waitUntil([&] { return documentTitles(*library).size() == 1; }));
  // The pointers are compared, not the paths: closing the library and opening it again would give
  // another object.
  EXPECT_EQ(delegate_->currentLibrary(), library);
}

// Activate over the bus, as a later `quilldesk` without items sends it: with "activate" false
// the hidden library stays hidden, without it its window comes up.
TEST_F(Startup, ActivateShowsTheLibraryUnlessAskedNotTo) {
  VXAppDelegate& delegate = startDelegate(false);
  ApplicationService service(delegate);
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(service.registerOn(bus));
  // The second argument opens the library without showing its window, which the first round of the
  // loop depends on.
  delegate.applicationDidFinishLaunching(false, false);
  ASSERT_TRUE(waitUntil([&] { return delegate.currentLibrary() != nullptr; }));
  QWidget* window = delegate.libraries().document()->windowController()->libraryWindow();
  // A connection of its own makes the call come from another client, as it would from a later
  // launch.
  QDBusConnection launcher = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("activator"));
  // False has to come first: the window is hidden then and must stay so. After the call with true
  // it would be visible already and the other case could not be told apart.
  for (const bool activate : {false, true}) {
    // The unique name of the connection is used as the address, so the test need not own the
    // application name.
    QDBusMessage call = QDBusMessage::createMethodCall(bus.baseService(), kApplicationPath,
                                                       kFreedesktopApplicationInterface, QStringLiteral("Activate"));
    call << QVariantMap{{QStringLiteral("activate"), activate}};
    // The service answers in this same thread. A blocking call would stop the event loop that has
    // to deliver it, so the call is sent and then waited for with events running.
    QDBusPendingCall pending = launcher.asyncCall(call);
    ASSERT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    // The answer may come before the window has changed, or a moment before an unwanted change.
    QTest::qWait(100);
    EXPECT_EQ(window->isVisible(), activate);
  }
  // The session connection is shared by the whole process, so the path has to be free again before
  // another test registers its service there.
  bus.unregisterObject(kApplicationPath);
}

TEST_F(Startup, LosingActivationAsksTheOpenLibraryToSave) {
  int saves = 0;
  const NotificationCenter::ObserverId observer = NotificationCenter::defaultCenter().addObserver(
      kShouldSaveDocumentNotification, nullptr, [&](const Notification&) { ++saves; });
  startDelegate();
  // The signal is emitted by hand, so the test does not depend on a window manager moving the
  // focus. Becoming active must not save; becoming inactive saves once.
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(saves, 0);
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_EQ(saves, 1);
  // The observer refers to the local `saves`, which is gone after this test, so it must not
  // receive later notifications.
  NotificationCenter::defaultCenter().removeObserver(observer);
}

// Two requests over the bus before set-up: each answered at once, handled after it, in order.
// In order, the file goes into the library the first request opens; the other way round it
// would go into the stored one.
TEST_F(Startup, OpenCallsBeforeSetUpAreHandledAfterItInOrder) {
  VXAppDelegate& delegate = startDelegate(false);
  ApplicationService service(delegate);
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(service.registerOn(bus));
  const QUrl given = makeLibrary(folder_.path(), QStringLiteral("Given"));
  const QString file = writeFile(QStringLiteral("first.pdf"), qd::test::textPdf({QStringLiteral("Receipt one")}));
  QDBusConnection launcher = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launcher"));
  // The calls are kept so that their answers can be checked for errors after the loop.
  std::vector<QDBusPendingCall> calls;
  for (const QUrl& item : {given, QUrl::fromLocalFile(file)}) {
    QDBusMessage open = QDBusMessage::createMethodCall(bus.baseService(), kApplicationPath,
                                                       kFreedesktopApplicationInterface, QStringLiteral("Open"));
    // Open takes a list of URIs and a map of platform data, which may be empty but has to be there
    // for the signature to match.
    open << QStringList{item.toString()} << QVariantMap{};
    calls.push_back(launcher.asyncCall(open));
    // The second is sent once the first is answered, so the order they arrive in is known.
    ASSERT_TRUE(waitUntil([&] { return calls.back().isFinished(); }));
  }
  EXPECT_FALSE(calls[0].isError() || calls[1].isError());
  // Both answers are in, yet nothing has been opened: a reply confirms that the request was taken,
  // not that it was carried out.
  EXPECT_FALSE(delegate.isSetupDone());
  EXPECT_FALSE(delegate.currentLibrary());
  delegate.applicationDidFinishLaunching(false);
  // The library is tested for null first, as it opens some time after this call. One document in
  // it means that the second request is done as well.
  ASSERT_TRUE(waitUntil([&] { return delegate.currentLibrary() && documentTitles(*delegate.currentLibrary()).size() == 1; }));
  EXPECT_EQ(QFileInfo(delegate.currentLibrary()->fileURL().toLocalFile()).fileName(), QStringLiteral("Given.quilldesk"));
  bus.unregisterObject(kApplicationPath);
}

}  // namespace
}  // namespace qd::testing
