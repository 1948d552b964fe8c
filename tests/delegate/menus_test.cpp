// The application's own menu items and what a click on one of its notifications does.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/delegate/app_menus.h"
#include "app/crash/support_form.h"
#include "app/delegate/choose_library_window.h"
#include "delegate_fixture.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "foundation/interface_notifications.h"
#include "library/vx_library_controller.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "window/list/vx_document_list_view_controller.h"
#include "window/main_view_controller.h"
#include "window/sidebar/tree_controller.h"

#include <QFileInfo>

namespace qd::testing {
namespace {

class Menus : public DelegateTest {
 protected:
  // The object of the next post of name.
  struct Recorder {
    explicit Recorder(const QString& name) {
      // The handler writes into this recorder, so the destructor has to remove it; a post after
      // that would otherwise reach a dead object.
      id = NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const Notification& n) {
        objects.append(notificationObject(n).toString());
      });
    }
    ~Recorder() { NotificationCenter::defaultCenter().removeObserver(id); }
    NotificationCenter::ObserverId id;
    QStringList objects;
  };
};

// The crash item follows the Debug default in both visibility and enabled state. The review item
// stays off under conditions that would favour showing it.
TEST_F(Menus, TheCrashTestShowsOnlyInDebugModeAndTheReviewNever) {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.remove(QStringLiteral("Debug"));
  EXPECT_FALSE(validateMenuItem(QStringLiteral("doCrash")).visible);
  EXPECT_FALSE(validateMenuItem(QStringLiteral("doCrash")).enabled);
  defaults.setValue(QStringLiteral("Debug"), Value(true));
  EXPECT_TRUE(validateMenuItem(QStringLiteral("doCrash")).visible);
  EXPECT_TRUE(validateMenuItem(QStringLiteral("doCrash")).enabled);
  // Debug is still on here and the link is set, so neither a missing link nor a missing debug mode
  // can explain why the item stays hidden.
  defaults.setValue(QStringLiteral("LinkWriteAppStoreReview"), Value(QStringLiteral("https://example.com/review")));
  EXPECT_FALSE(validateMenuItem(QStringLiteral("doWriteAppStoreReview")).visible);
  EXPECT_FALSE(validateMenuItem(QStringLiteral("doWriteAppStoreReview")).enabled);
  defaults.remove(QStringLiteral("Debug"));
}

TEST_F(Menus, ALinkItemShowsOnlyWhileItsLinkIsSetAndTheMenuValidatesWhenItOpens) {
  std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  QMenuBar* bar = delegate_->libraries().document()->windowController()->libraryWindow()->menuBar();
  auto* help = bar->findChild<QMenu*>(QStringLiteral("helpMenu"));
  ASSERT_TRUE(help);
  // Actions are looked up by object name, which equals the name of the command they run, so the
  // test does not depend on their texts or order.
  auto item = [help](const char* name) { return help->findChild<QAction*>(QString::fromLatin1(name)); };
  // Pins the key that the steps below remove and set: doShowNewsletter maps to LinkNewsletter.
  EXPECT_EQ(linkDefaultsKey(QStringLiteral("doShowNewsletter")), QStringLiteral("LinkNewsletter"));
  UserDefaults::standard().remove(QStringLiteral("LinkNewsletter"));
  // QMenu emits this signal just before it opens. Emitting it by hand runs the validation without
  // putting a menu on screen.
  Q_EMIT help->aboutToShow();
  EXPECT_FALSE(item("doShowNewsletter")->isVisible());
  EXPECT_FALSE(item("doCrash")->isVisible());
  EXPECT_TRUE(item("doError")->isEnabled());
  UserDefaults::standard().setValue(QStringLiteral("LinkNewsletter"), Value(QStringLiteral("https://example.com/news")));
  // Storing the link does not have to update the item by itself; the next opening of the menu
  // does, so the signal is emitted again.
  Q_EMIT help->aboutToShow();
  EXPECT_TRUE(item("doShowNewsletter")->isVisible());
}

TEST_F(Menus, TheSupportFormsMenuGetsAttachSelectedDocuments) {
  QMenu menu;
  QStringList attached;
  // The first function supplies the selected paths and the second receives them one at a time, so
  // two paths lead to two calls.
  QAction* item = addAttachDocumentsItem(&menu, [] { return QStringList{"/d/a.pdf", "/d/b.pdf"}; },
                                         [&](const QString& path) { attached << path; });
  EXPECT_EQ(item->text(), QStringLiteral("Attach Selected Documents"));
  item->trigger();
  EXPECT_EQ(attached, (QStringList{"/d/a.pdf", "/d/b.pdf"}));
  QMenu without;
  // With no supplier the item still exists and can be triggered, but attaches nothing, so the
  // count stays at the 2 from before.
  addAttachDocumentsItem(&without, nullptr, [&](const QString& path) { attached << path; })->trigger();
  EXPECT_EQ(attached.size(), 2);
}

TEST_F(Menus, ANotificationWithAUidSelectsThatDocumentAndOneWithoutTheRecentImports) {
  // Both recorders observe before the delegate exists, so no selection posted during or after the
  // launch is missed.
  Recorder documents(kShouldSelectDocumentByUIDNotification);
  Recorder nodes(kShouldSelectTreeNodeNotification);
  startDelegate(false);
  // A reminder clicked while no library is open opens the last one first.
  delegate_->applicationDidFinishLaunching(false, false);
  // There is no uid in this notification, so the recent imports are selected, and only once the
  // library has been opened. That takes a while, hence the wait for the post rather than a direct
  // check.
  delegate_->notificationActivated({{QStringLiteral("reminder"), true}});
  ASSERT_TRUE(waitUntil([&] { return !nodes.objects.isEmpty(); }));
  EXPECT_TRUE(delegate_->currentLibrary());
  EXPECT_EQ(nodes.objects, QStringList{QStringLiteral("filter/recent")});
  // The library is open by now, so this covers the other branch: the uid is passed on unchanged as
  // the object of the document notification.
  delegate_->notificationActivated({{QStringLiteral("uid"), QStringLiteral("0123456789abcdefghjkmnpqrt")}});
  ASSERT_TRUE(waitUntil([&] { return !documents.objects.isEmpty(); }));
  EXPECT_EQ(documents.objects, QStringList{QStringLiteral("0123456789abcdefghjkmnpqrt")});
}

TEST_F(Menus, TheSupportFormAttachesTheStoredFileOfTheDocumentSelectedInTheList) {
  // The program's document list, with an empty view in the dashboard's place (no web pages here).
  VXDocumentListViewController::install();
  // Registered before the launch below, because the library's window builds its views when the
  // library opens.
  VXDocumentListArrayController::registerDetailViewController(VXDocumentListArrayController::DetailRole::Dashboard,
                                                              [] { return std::make_unique<VXViewController>(); });
  const std::shared_ptr<VXLedraLibrary> library = launchOnLibrary();
  ASSERT_TRUE(library);
  std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*library->moc());
  // A document that is still busy does not count as imported, so the mark is cleared before
  // saving.
  document->setValue(QStringLiteral("busy"), Value(false));
  document->qyAssetSetWithData("%PDF-1.4 attached", QStringLiteral("Attached.pdf"), QStringLiteral("application/pdf"));
  ASSERT_TRUE(qySaveAndHandleError(*library->moc()));
  VXLedraWindowController* window = delegate_->libraries().document()->windowController();
  VXMainViewController* main = nullptr;
  VXDocumentListViewController* list = nullptr;
  // The window's parts appear step by step, so each round looks them up afresh and stops at the
  // first one that is missing. Selecting the node is part of the condition because it can fail
  // until the tree is ready. The wait ends only when the list is visible and holds exactly the one
  // saved document.
  ASSERT_TRUE(waitUntil([&] {
    main = qobject_cast<VXMainViewController*>(window->mainViewController());
    if (!main || !main->treeController() || !main->treeController()->selectNodeByUID(QStringLiteral("all"))) return false;
    list = qobject_cast<VXDocumentListViewController*>(main->treeController()->destinationViewController());
    return list && list->view()->isVisible() && list->arrayController()->arrangedCount() == 1;
  }));
  // Index 0 is valid because the wait above ended with one arranged document.
  list->arrayController()->setSelectionIndexes({0});
  SupportForm* form = delegate_->showSupportForm(nullptr);
  ASSERT_TRUE(form && form->menu());
  QAction* attach = form->menu()->findChild<QAction*>(QStringLiteral("attachDocuments"));
  ASSERT_TRUE(attach);
  attach->trigger();
  // The support context was left empty, so the form starts without attachments and this one can
  // only come from the menu item.
  ASSERT_EQ(form->attachments().size(), 1u);
  // The expected name is taken from the stored file's URL rather than from the name given above,
  // so the test holds whatever name the store chose.
  EXPECT_EQ(form->attachments().front().fileName, QFileInfo(document->qyAssetFileUrl()->toLocalFile()).fileName());
  form->close();
}

TEST_F(Menus, ANotificationWithoutALibraryToOpenShowsTheChooseLibraryWindowAndSelectsNothing) {
  // SetUp stored a library as the last opened one. It has to be forgotten before the launch, or
  // the delegate would open it.
  UserDefaults::standard().remove(kLastOpenDocumentUrlKey);
  Recorder nodes(kShouldSelectTreeNodeNotification);
  VXAppDelegate& delegate = startDelegate();
  // Even an empty notification would select the recent imports if a library could be opened, as
  // the earlier notification test shows.
  delegate.notificationActivated({});
  EXPECT_TRUE(waitUntil([&] { return delegate.chooseLibraryWindow()->isVisible(); }));
  // Something that must not happen cannot be waited for, so the event loop runs a little longer to
  // let a late selection show up before the check.
  QTest::qWait(200);
  EXPECT_TRUE(nodes.objects.isEmpty());
}

}  // namespace
}  // namespace qd::testing
