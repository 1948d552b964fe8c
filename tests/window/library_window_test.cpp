/*
 * Checks the library window and its controller: the end of loading, search, drags and offered
 * images, the title, the targets of menu actions, the share button and modifier keys. The fixture
 * creates a package for the tests that read a library from disk; others build a controller
 * directly, which already brings its window and the loading overlay. Results are read from the
 * controller's state, from posted notifications and from captured log lines. Log handlers,
 * observers, factories and preferences live outside the single test, so the tests take back what
 * they set.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "library/library_sync_observer.h"
#include "library/new_library/create_library.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_document.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/log.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/user_defaults.h"
#include "test_files.h"
#include "uikit/vx_view.h"

namespace qd {
namespace {

// The messages logged at a level while it lives.
class LogCapture {
 public:
  // The handler holds a pointer to this object, so a capture must stay where it was made and must
  // not be copied.
  explicit LogCapture(int level) {
    id_ = LumoLog::shared().addHandler([this, level](const LogLine& line) {
      if (line.level == level) messages_ << line.message;
    });
  }
  // Once the handler is removed, no later log line can reach the destroyed list.
  ~LogCapture() { LumoLog::shared().removeHandler(id_); }
  // The start is used as a regular expression, so special characters in it need escaping, as the
  // brackets in the drag test do.
  QStringList matching(const QString& start) const {
    return messages_.filter(QRegularExpression("^" + start));
  }

 private:
  int id_ = 0;
  QStringList messages_;
};

class LibraryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(createLibraryPackage(url(), QStringLiteral("EUR"), {{QStringLiteral("19"), {19}}}),
              std::nullopt);
  }
  QUrl url() const { return QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Books.quilldesk"))); }
  // Reads the package as the library controller does and shows it.
  std::unique_ptr<LibraryWindowDocument> open() const {
    std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
    // A read error is recorded as a test failure and gives null, so callers assert on the result
    // before they use it.
    if (std::optional<DocumentReadError> error = library->read(url())) {
      ADD_FAILURE() << documentReadErrorName(*error).toStdString();
      return nullptr;
    }
    return LibraryWindowDocument::show(library);
  }

  QTemporaryDir dir_;
};

TEST_F(LibraryWindowTest, OpeningFinishesLoadingOnceAndShowsTheMainView) {
  LogCapture info(kLogInfo);
  std::unique_ptr<LibraryWindowDocument> document = open();
  ASSERT_TRUE(document);
  VXLedraWindowController* controller = document->windowController();
  // The number at the end tells the calls apart: 0 is the opening itself, 1 the notification
  // posted further below.
  EXPECT_EQ(info.matching(QStringLiteral("#win finish loading")),
            QStringList{QStringLiteral("#win finish loading 0")});
  EXPECT_TRUE(controller->didFinishLoading());
  EXPECT_EQ(controller->loadingOverlay(), nullptr);
  ASSERT_NE(controller->mainViewController(), nullptr);
  EXPECT_EQ(controller->mainView()->viewController(), controller->mainViewController());

  // A later round, or a stray call, installs nothing more.
  NotificationCenter::defaultCenter().post(kLibraryDidFinishFirstSyncNotification, document->library().get());
  // The later call still reaches the log; the number goes up although loading has already ended.
  EXPECT_EQ(info.matching(QStringLiteral("#win finish loading")),
            (QStringList{QStringLiteral("#win finish loading 0"), QStringLiteral("#win finish loading 1")}));

  VXLibraryWindow* window = controller->libraryWindow();
  window->resize(1100, 700);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  QCoreApplication::processEvents();  // the layout after the overlay went
  const QString shot = testing::artifactPath(QStringLiteral("library_window.png"));
  // The picture is for a person to look at; the test checks only that it could be saved.
  EXPECT_TRUE(window->grab().save(shot));

  document->close();
  EXPECT_EQ(VXLedraLibrary::currentLibrary(), nullptr);
  // The package was created with EUR, but with no current library the static call falls back to
  // USD.
  EXPECT_EQ(VXLedraLibrary::currency(), QStringLiteral("USD"));
}

// An attached sync observer that runs nothing; the test posts the end of the first round itself.
class IdleSync : public LibrarySyncObserver {
 public:
  void addObservers() override {}
  void removeObservers() override {}
  void triggerSync() override {}
};

TEST_F(LibraryWindowTest, WithSyncRunsTheWindowWaitsForTheFirstRound) {
  // The factory and the switch have to be set before the opening, as the window decides there
  // whether it waits for a round.
  setLibrarySyncObserverFactory([](VXLedraLibrary&) { return std::make_unique<IdleSync>(); });
  setSyncRunsFinishLoading(true);
  std::unique_ptr<LibraryWindowDocument> document = open();
  // Both settings are taken back before the assertion, which ends the test when it fails and would
  // leave them on for later tests.
  setSyncRunsFinishLoading(false);
  setLibrarySyncObserverFactory(nullptr);
  ASSERT_TRUE(document);
  VXLedraWindowController* controller = document->windowController();
  EXPECT_FALSE(controller->didFinishLoading());
  EXPECT_NE(controller->loadingOverlay(), nullptr);
  // This post stands for the end of the first round, and the window finishes loading before the
  // call returns, without a turn of the event loop.
  NotificationCenter::defaultCenter().post(kLibraryDidFinishFirstSyncNotification, document->library().get());
  EXPECT_TRUE(controller->didFinishLoading());
  EXPECT_EQ(controller->loadingOverlay(), nullptr);
}

TEST_F(LibraryWindowTest, TheOverlayStaysUntilTheFirstRoundHasFinished) {
  // No library is set and no round is posted, so this controller stays in its loading state.
  VXLedraWindowController controller;
  const QString shot = testing::artifactPath(QStringLiteral("library_window_loading.png"));
  controller.libraryWindow()->resize(900, 560);
  EXPECT_TRUE(controller.libraryWindow()->grab().save(shot));
  EXPECT_FALSE(controller.didFinishLoading());
  ASSERT_NE(controller.loadingOverlay(), nullptr);
  EXPECT_EQ(controller.loadingSpinner()->maximum(), 0);  // turning
  EXPECT_EQ(controller.mainView()->viewController(), nullptr);
}

TEST(LibraryWindowSearch, TheClipboardSearchSelectsAllDocumentsAndFocusesOnlyForText) {
  VXLedraWindowController controller;
  controller.libraryWindow()->show();
  QStringList selected;
  const auto observer = NotificationCenter::defaultCenter().addObserver(
      kShouldSelectTreeNodeNotification, nullptr,
      [&](const Notification& n) { selected << n.userInfo.at(QStringLiteral("object")).toString(); });
  // Sets an earlier text, so that the empty clipboard can be seen to clear it.
  controller.setSearchString(QStringLiteral("old"));

  QApplication::clipboard()->clear();
  controller.doShowSearchUsingClipboard(nullptr);
  // An empty clipboard replaces the old text with nothing and leaves the focus where it was.
  EXPECT_EQ(controller.searchString(), QString());
  EXPECT_FALSE(controller.searchField()->hasFocus());

  QApplication::clipboard()->setText(QStringLiteral("Rechnung 42"));
  controller.doShowSearchUsingClipboard(nullptr);
  EXPECT_EQ(controller.searchString(), QStringLiteral("Rechnung 42"));
  EXPECT_EQ(controller.searchField()->text(), QStringLiteral("Rechnung 42"));
  // One entry is from the call with the empty clipboard and one from the call with text, so the
  // selection does not depend on the content.
  EXPECT_EQ(selected, (QStringList{QStringLiteral("all"), QStringLiteral("all")}));
  NotificationCenter::defaultCenter().removeObserver(observer);
}

// Takes the moves the search field sends on.
class DocumentList : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QStringList moves;
 public Q_SLOTS:
  // The slots are reached by name through the meta-object, so their names and the QObject*
  // parameter must match the actions the search field sends.
  void doMoveUp(QObject*) { moves << QStringLiteral("up"); }
  void doMoveDown(QObject*) { moves << QStringLiteral("down"); }
};

TEST(LibraryWindowSearch, UpAndDownInTheSearchFieldMoveTheListSelection) {
  VXLedraWindowController controller;
  // The main view owns the list as its child, so the test does not delete it.
  auto* list = new DocumentList(controller.mainView());
  controller.libraryWindow()->registerSupplementalTarget(list);
  controller.libraryWindow()->show();
  QApplication::setActiveWindow(controller.libraryWindow());
  controller.searchField()->setFocus();
  controller.searchField()->setText(QStringLiteral("abc"));
  // The cursor starts between the letters of "abc", at 1 of 3, so a jump to either end of the text
  // would show.
  controller.searchField()->setCursorPosition(1);
  QTest::keyClick(controller.searchField(), Qt::Key_Up);
  QTest::keyClick(controller.searchField(), Qt::Key_Down);
  EXPECT_EQ(list->moves, (QStringList{QStringLiteral("up"), QStringLiteral("down")}));
  EXPECT_EQ(controller.searchField()->cursorPosition(), 1);  // the field did not move its cursor
}

TEST(LibraryWindowDrop, AnUnsupportedDragIsRefusedAndItsTypesLogged) {
  VXLedraWindowController controller;
  VXLibraryWindow* window = controller.libraryWindow();
  QMimeData data;
  data.setData(QStringLiteral("application/x-unknown"), "x");
  // Starts after the controller is built, so debug lines from its construction are not captured.
  LogCapture debug(kLogDebug);
  // The event only points to the mime data, which therefore has to outlive it.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_EQ(debug.matching(QStringLiteral("••• \\[pboard types\\] = ")).size(), 1);

  QMimeData pdf;
  pdf.setData(QStringLiteral("application/pdf"), "%PDF-1.4");
  QDragEnterEvent enterPdf(QPoint(10, 10), Qt::CopyAction, &pdf, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enterPdf);
  EXPECT_TRUE(enterPdf.isAccepted());
  EXPECT_EQ(enterPdf.dropAction(), Qt::CopyAction);
}

TEST(LibraryWindowServices, OfferedImagesAreTakenOnlyWhileContinuityIsOn) {
  int taken = 0;
  // Counts its calls and always reports success, so a refusal below is the window's decision and
  // not the reader's.
  setLibraryPasteboardReader(
      [&](const QMimeData&, const std::shared_ptr<VXLedraLibrary>&) { return ++taken > 0; });
  VXLedraWindowController controller;
  VXLibraryWindow* window = controller.libraryWindow();
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::create();
  library->makeCurrent();
  controller.setLibrary(library);
  QMimeData image;
  image.setData(QStringLiteral("image/png"), "png");
  EXPECT_FALSE(window->readSelectionFromPasteboard(image));
  // The switch is a property looked up by name on the window. The same image that was refused
  // before is taken once it is true.
  window->setProperty("allowContinuity", true);
  EXPECT_TRUE(window->readSelectionFromPasteboard(image));
  QMimeData text;
  text.setText(QStringLiteral("no image"));
  // The switch is still on, so this refusal depends on the data offering no image.
  EXPECT_FALSE(window->readSelectionFromPasteboard(text));
  // Only the accepted image reached the reader; the two refusals were made without asking it.
  EXPECT_EQ(taken, 1);
  // The reader refers to the local counter, so it has to go before the test returns.
  setLibraryPasteboardReader(nullptr);
  library->close();
}

TEST(LibraryWindowTitle, TheTitleFollowsThePreferenceOnTheNextTurnWhenAControlAsks) {
  // The preference is set before the controller is made, so the window starts with its title
  // hidden.
  UserDefaults::standard().setValue(kShowWindowTitleDefaultsKey, false);
  VXLedraWindowController controller;
  VXLibraryWindow* window = controller.libraryWindow();
  window->setTitleText(QStringLiteral("Books"));
  // The text is kept while it is hidden: below it appears without being set again.
  EXPECT_EQ(window->windowTitle(), QString());

  UserDefaults::standard().setValue(kShowWindowTitleDefaultsKey, true);
  QObject control;
  window->doUpdateWindowTitle(&control);
  // With a control as the sender the title is not changed within the call; the update runs with
  // the next events.
  EXPECT_EQ(window->windowTitle(), QString());
  QCoreApplication::processEvents();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Books"));
  UserDefaults::standard().remove(kShowWindowTitleDefaultsKey);
}

// A controller whose view is shown answers menu actions from outside the chain.
class InspectorController : public VXViewController {
  Q_OBJECT
 public Q_SLOTS:
  // The body can stay empty, as the test only asks who would answer the action and never sends it.
  void doPayment(QObject*) {}
};

TEST(LibraryWindowTargets, ARegisteredControllerAnswersOnlyWhileItsViewIsInAWindow) {
  VXLedraWindowController controller;
  VXLibraryWindow* window = controller.libraryWindow();
  InspectorController inspector;
  window->registerSupplementalTarget(&inspector);
  inspector.view();  // loaded, not yet placed
  EXPECT_EQ(window->supplementalTargetForAction("doPayment", nullptr), nullptr);
  inspector.view()->setParent(controller.mainView());
  EXPECT_EQ(window->supplementalTargetForAction("doPayment", nullptr), &inspector);
  // Being placed in the window is not enough: the controller must also have a slot with the name
  // of the action.
  EXPECT_EQ(window->supplementalTargetForAction("doSomethingElse", nullptr), nullptr);
  window->unregisterSupplementalTarget(&inspector);
  // The view is still in the window here, so the missing answer is due to the unregistering alone.
  EXPECT_EQ(window->supplementalTargetForAction("doPayment", nullptr), nullptr);
  // A parent deletes its child widgets in Qt, so the view leaves the main view before the window
  // and the inspector are destroyed.
  inspector.view()->setParent(nullptr);
}

TEST(LibraryWindowShare, TheShareButtonActsAsTheMouseGoesDownAndOnlyThen) {
  VXLedraWindowController controller;
  controller.libraryWindow()->show();
  auto* share = controller.libraryWindow()->findChild<QAbstractButton*>(QStringLiteral("shareButton"));
  ASSERT_NE(share, nullptr);
  int clicks = 0;
  QObject::connect(share, &QAbstractButton::clicked, [&] { ++clicks; });
  QTest::mousePress(share, Qt::LeftButton);
  // A usual Qt button emits clicked on release; this one has done so already on the press.
  EXPECT_EQ(clicks, 1);
  QTest::mouseRelease(share, Qt::LeftButton);
  // The release must not add a second click, or one press of the mouse would act twice.
  EXPECT_EQ(clicks, 1);
}

TEST(LibraryWindowKeys, AModifierKeyAsksForTheConfirmButtonToUpdate) {
  VXLedraWindowController controller;
  int posts = 0;
  const auto observer = NotificationCenter::defaultCenter().addObserver(
      kShouldUpdateConfirmButtonNotification, nullptr, [&](const Notification&) { ++posts; });
  QTest::keyPress(controller.libraryWindow(), Qt::Key_Shift);
  QTest::keyRelease(controller.libraryWindow(), Qt::Key_Shift);
  QTest::keyPress(controller.libraryWindow(), Qt::Key_A);
  // Three key events are sent: pressing and releasing Shift post once each, and the letter A posts
  // nothing.
  EXPECT_EQ(posts, 2);
  NotificationCenter::defaultCenter().removeObserver(observer);
}

}  // namespace
}  // namespace qd

#include "library_window_test.moc"
