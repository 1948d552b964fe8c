/*
 * Builds a library's window from its form and takes it from the loading overlay to the main view,
 * which finishLoading() installs once. The search text is held by the library when there is one
 * and by searchString_ otherwise. Typing and the clipboard command go through setSearchString(),
 * while changes made elsewhere come back through the library's notification and are written to the
 * field.
 */
#include "library/window/vx_ledra_window_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>

#include "foundation/logger.h"
#include "library/window/library_panes_view_controller.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/notification_center.h"
#include "ui_vx_ledra_library.h"
#include "uikit/form_loading.h"
#include "uikit/vx_view.h"

namespace qd {

namespace {

MainViewControllerFactory& installedFactory() {
  static MainViewControllerFactory factory;
  return factory;
}

// The factory is looked up when loading finishes, not when the window is built, so it may be
// installed while the overlay is still showing.
std::unique_ptr<VXViewController> makeMainViewController() {
  const MainViewControllerFactory& factory = installedFactory();
  if (factory) return factory();
  return std::make_unique<LibraryPanesViewController>();
}

}  // namespace

void setMainViewControllerFactory(MainViewControllerFactory factory) {
  installedFactory() = std::move(factory);
}

VXLedraWindowController::VXLedraWindowController(QObject* parent)
    : VXWindowController(parent), importMenu_(std::make_unique<QMenu>()) {
  auto* window = new VXLibraryWindow;
  Ui::VXLedraLibrary form;
  form.setupUi(window);
  searchField_ = form.searchField;
  loadingOverlay_ = form.loadingOverlay;
  loadingSpinner_ = form.loadingSpinner;
  mainView_ = form.mainView;
  // Set before the form load is finished: VXLibraryWindow::awakeFromForm() watches the share
  // button only if it has one by then.
  window->setShareButton(form.shareButton);
  window->setMainView(form.mainView);
  // The button does not take ownership of the menu; importMenu_ keeps it alive.
  form.importButton->setMenu(importMenu_.get());
  setWindow(window);
  finishFormLoad(window);

  // The spinner turns until the main view is installed.
  loadingSpinner_->setRange(0, 0);
  searchField_->installEventFilter(this);
  // textEdited fires for the user's typing but not for setText(), so writing the field from code
  // does not come back here.
  connect(searchField_, &QLineEdit::textEdited, this, &VXLedraWindowController::setSearchString);
  // A term added from a menu reaches the field through the library.
  observers_.observe(kDidChangeSearchStringNotification, [this](const Notification& notification) {
    // Every library posts under this name, and so does a controller without one, so the sender
    // decides whether the text is ours. It is compared as a base pointer, whose address can differ
    // from that of the derived object.
    const std::shared_ptr<VXLedraLibrary> library = this->library();
    if (library && notification.sender == static_cast<const VXLedraLibraryBase*>(library.get()) && searchField_)
      searchField_->setText(library->searchString());
  });
}

VXLedraWindowController::~VXLedraWindowController() {
  // The view must let go of its controller before mainViewController_ is destroyed with the
  // members.
  if (mainView_) mainView_->setViewController(nullptr);
}

VXLibraryWindow* VXLedraWindowController::libraryWindow() const {
  return static_cast<VXLibraryWindow*>(window());
}

void VXLedraWindowController::finishLoading() {
  LumoLogger::log().info(QStringLiteral("#win finish loading %1").arg(int(didFinishLoading_)));
  if (didFinishLoading_) return;
  // Set before the main view is made, so a nested call cannot install a second one.
  didFinishLoading_ = true;
  mainViewController_ = makeMainViewController();
  mainView_->setViewController(mainViewController_.get());
  // The guarded pointer turns null with this, so loadingOverlay() returns null from here on.
  delete loadingOverlay_.data();
}

QString VXLedraWindowController::searchString() const {
  const std::shared_ptr<VXLedraLibrary> library = this->library();
  return library ? library->searchString() : searchString_;
}

void VXLedraWindowController::setSearchString(const QString& text) {
  // Rewriting an unchanged field would move the cursor. When the user types "ab" after "a", the
  // field already reads "ab" and is left alone, while the stored text is still "a" and goes on to
  // be updated.
  if (searchField_ && searchField_->text() != text) searchField_->setText(text);
  if (text == searchString()) return;
  if (const std::shared_ptr<VXLedraLibrary> library = this->library()) {
    library->setSearchString(Value(text));
    return;
  }
  // Stored before posting, so a listener that asks for searchString() gets the new text.
  searchString_ = text;
  postInterfaceNotification(kDidChangeSearchStringNotification, Value(text), this);
}

void VXLedraWindowController::doShowSearch(QObject*) {
  if (searchField_) searchField_->setFocus(Qt::ShortcutFocusReason);
}

void VXLedraWindowController::doShowSearchUsingClipboard(QObject*) {
  NotificationCenter::defaultCenter().post(kShouldSelectTreeNodeNotification, this,
                                           {{QStringLiteral("object"), QStringLiteral("all")}});
  const QString text = QApplication::clipboard()->text();
  // A clipboard without text gives an empty string, which clears the search but leaves the focus
  // where it was.
  setSearchString(text);
  if (!text.isEmpty()) doShowSearch(nullptr);
}

bool VXLedraWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const QByteArray action =
          key == Qt::Key_Up ? QByteArrayLiteral("doMoveUp") : QByteArrayLiteral("doMoveDown");
      // The document list is not in the field's chain; it is one of the window's supplemental targets.
      libraryWindow()->sendActionToTarget(action, this);
      // The key is consumed even when no target took the action, so the arrows never reach the
      // search field itself.
      return true;
    }
  }
  return VXWindowController::eventFilter(watched, event);
}

}  // namespace qd
