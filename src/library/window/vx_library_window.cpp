/*
 * Receives what comes to a library window from outside and passes it on. Drops and offered data go
 * to the installed pasteboard reader together with the library; actions go to the responder chain
 * and then to the registered supplemental targets; modifier keys become a notification. The title
 * text is kept apart from the visible title, so hiding it loses nothing. Owners should clear the
 * represented object before the window is destroyed.
 */
#include "library/window/vx_library_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include "foundation/logger.h"
#include "import/pasteboard/pasteboard_types.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/user_defaults.h"
#include "uikit/responder_chain.h"
#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"

namespace qd {

namespace {

LibraryPasteboardReader& installedReader() {
  static LibraryPasteboardReader reader;
  return reader;
}

bool offersOneOf(const QMimeData& data, const QStringList& types) {
  for (const QString& type : data.formats()) {
    if (types.contains(type)) return true;
  }
  return false;
}

// False without a reader, without a library, or when the reader took nothing; dropEvent() then
// ignores the drop.
bool readIntoLibrary(const QMimeData& data, const std::shared_ptr<VXLedraLibrary>& library) {
  const LibraryPasteboardReader& reader = installedReader();
  return reader && library && reader(data, library);
}

// Looks the method up by its signature, for example "doMoveUp(QObject*)". Only methods known to
// the meta-object system are found, inherited ones included, so a target must declare the action
// as a slot or invokable with exactly that one parameter.
bool handlesAction(const QObject* object, const QByteArray& action) {
  return object->metaObject()->indexOfMethod(action + "(QObject*)") >= 0;
}

bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

}  // namespace

void setLibraryPasteboardReader(LibraryPasteboardReader reader) { installedReader() = std::move(reader); }

VXLibraryWindow::VXLibraryWindow(QWidget* parent) : VXWindow(parent) {}

VXLibraryWindow::~VXLibraryWindow() {
  supplementalTargets_.clear();
  QD_SOFT_ASSERT(!representedObject().isValid());
}

QStringList VXLibraryWindow::supportedTypes() { return linuxFormats(acceptedTypes()); }

QStringList VXLibraryWindow::conformingTypes() {
  QStringList types;
  // The image types depend on the Qt image plugins installed; PDF is added by hand.
  for (const QByteArray& type : QImageReader::supportedMimeTypes()) types << QString::fromLatin1(type);
  types << QStringLiteral("application/pdf");
  return types;
}

void VXLibraryWindow::awakeFromForm() {
  // A second run would read the window title again, which may be blank by then, and lose
  // titleText_.
  if (didInit_) return;
  didInit_ = true;
  allowContinuity_ = false;
  VXWindow::awakeFromForm();
  titleText_ = windowTitle();
  if (shareButton_) shareButton_->installEventFilter(this);
  setAcceptDrops(true);
  doUpdateWindowTitle(nullptr);
}

void VXLibraryWindow::doUpdateWindowTitle(QObject* sender) {
  if (sender) {
    // The window is the timer's context, so a pending update is dropped if the window is destroyed
    // first. The second call passes no sender and therefore does the work.
    QTimer::singleShot(0, this, [this] { doUpdateWindowTitle(nullptr); });
    return;
  }
  setWindowTitle(UserDefaults::standard().boolValue(kShowWindowTitleDefaultsKey) ? titleText_ : QString());
}

void VXLibraryWindow::setTitleText(const QString& title) {
  titleText_ = title;
  doUpdateWindowTitle(nullptr);
}

bool VXLibraryWindow::readSelectionFromPasteboard(const QMimeData& data) {
  // With continuity on, data that offers only "text/plain" is turned away here before the reader
  // is asked. Drops do not pass this check.
  if (!allowContinuity_ || !offersOneOf(data, conformingTypes())) return false;
  return readIntoLibrary(data, library());
}

void VXLibraryWindow::registerSupplementalTarget(QObject* target) {
  // Registering a target again keeps its first position, which matters because the earliest match
  // wins. Destroyed targets remain as null entries and are skipped in the search.
  if (target && !supplementalTargets_.contains(target)) supplementalTargets_.append(target);
}

void VXLibraryWindow::unregisterSupplementalTarget(QObject* target) {
  supplementalTargets_.removeAll(target);
}

QObject* VXLibraryWindow::supplementalTargetForAction(const QByteArray& action, QObject* sender) const {
  for (const QPointer<QObject>& target : supplementalTargets_) {
    if (!target || !handlesAction(target, action)) continue;
    // A target that is neither a view controller nor a widget is passed over even if it has the
    // method. For a controller, isViewLoaded() is asked first, so view() is used only once the
    // view exists.
    if (auto* controller = qobject_cast<VXViewController*>(target.data())) {
      // A view that is its own window has not been placed into one.
      if (controller->isViewLoaded() && controller->view()->window() != controller->view()) return controller;
    } else if (auto* widget = qobject_cast<QWidget*>(target.data()); widget && widget->window()) {
      return widget;
    }
  }
  return nullptr;
}

bool VXLibraryWindow::sendActionToTarget(const QByteArray& action, QObject* sender) {
  QObject* target = targetForAction(action);
  if (!target) target = supplementalTargetForAction(action, sender);
  // Callers rely on false to fall back: the Export item then exports the whole library.
  return target && sendAction(action, sender, target);
}

bool VXLibraryWindow::eventFilter(QObject* watched, QEvent* event) {
  // The share button acts as the mouse goes down, like a menu, not on release; the release that
  // follows does nothing more.
  if (watched == shareButton_ && shareButton_->isEnabled()) {
    // The cast is made for every event, but mouse may be read only after the type test has passed;
    // keep the tests in that order.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      // Emitted by hand, because the press is swallowed and the button will not produce a click of
      // its own.
      Q_EMIT shareButton_->clicked(false);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) return true;
  }
  return VXWindow::eventFilter(watched, event);
}

void VXLibraryWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (containsSupportedType(*event->mimeData())) {
    // Forced to copy, so that the source does not treat the drop as a move and remove its data.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  LumoLogger::log().dump("[pboard types]", event->mimeData()->formats().join(QStringLiteral(", ")));
  event->ignore();
}

void VXLibraryWindow::dropEvent(QDropEvent* event) {
  // Accepting the drag looked only at the formats; whether the data can be used is decided here by
  // the reader.
  if (readIntoLibrary(*event->mimeData(), library())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void VXLibraryWindow::keyPressEvent(QKeyEvent* event) {
  VXWindow::keyPressEvent(event);
  if (isModifierKey(event->key()))
    NotificationCenter::defaultCenter().post(kShouldUpdateConfirmButtonNotification);
}

void VXLibraryWindow::keyReleaseEvent(QKeyEvent* event) {
  VXWindow::keyReleaseEvent(event);
  // Posted on release as well as on press, so listeners learn of both ends of a held modifier.
  if (isModifierKey(event->key()))
    NotificationCenter::defaultCenter().post(kShouldUpdateConfirmButtonNotification);
}

void VXLibraryWindow::closeEvent(QCloseEvent* event) {
  // Takes the view controller out of the view without deleting it; VXLedraWindowController owns
  // it.
  if (mainView_) mainView_->setViewController(nullptr);
  VXWindow::closeEvent(event);
}

// Clearing the mark sends another ModifiedChange, but by then isWindowModified() is false, so the
// nested call goes no further.
void VXLibraryWindow::changeEvent(QEvent* event) {
  // The library saves through its context: the window never carries the unsaved mark.
  if (event->type() == QEvent::ModifiedChange && isWindowModified()) setWindowModified(false);
  VXWindow::changeEvent(event);
}

}  // namespace qd
