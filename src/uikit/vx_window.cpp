/*
 * Connects a main window to its controller and relays changes of library. The controller calls
 * setWindowController, which moves the signal connection and emits libraryChanged; library() then
 * compares the controller's library with the current one.
 */
#include "uikit/vx_window.h"

#include <QCloseEvent>
#include <QToolBar>

#include "foundation/logger.h"
#include "uikit/end_editing.h"
#include "uikit/localize.h"
#include "uikit/vx_window_controller.h"

namespace qd {

namespace {

QString describeObject(const QObject* object) {
  if (!object) return QStringLiteral("(null)");
  return QStringLiteral("<%1: 0x%2>")
      .arg(QLatin1String(object->metaObject()->className()))
      .arg(quintptr(object), 0, 16);
}

}  // namespace

VXWindow::VXWindow(QWidget* parent) : QMainWindow(parent) {}

VXWindow::~VXWindow() {
  // This comes back through setWindowController(nullptr), so libraryChanged is emitted once more
  // while the window is being destroyed.
  if (windowController_) windowController_->setWindow(nullptr);
}

VXWindowController* VXWindow::windowController() const { return windowController_; }

void VXWindow::setWindowController(VXWindowController* controller) {
  // Cut first, so that a controller the window has left no longer triggers its libraryChanged.
  QObject::disconnect(libraryConnection_);
  windowController_ = controller;
  if (controller) {
    libraryConnection_ =
        connect(controller, &VXWindowController::libraryChanged, this, &VXWindow::libraryChanged);
  }
  Q_EMIT libraryChanged();
}

std::shared_ptr<VXLedraLibrary> VXWindow::library() const {
  const std::shared_ptr<VXLedraLibrary> own = windowController_ ? windowController_->library() : nullptr;
  std::shared_ptr<VXLedraLibrary> current = currentLibrary();
  if (!own || own != current) {
    LumoLogger::log().warn(QStringLiteral("Library %1 not found in %2. Instead %3")
                               .arg(describeLibrary(own.get()), describeObject(windowController_),
                                    describeLibrary(current.get())));
  }
  return current;
}

void VXWindow::awakeFromForm() {
  setWindowTitle(localize(windowTitle()));
  for (QToolBar* toolbar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) localize(toolbar);
}

void VXWindow::doConfirmSheet(QObject*) {
  // Editing is committed before the signal, so slots on sheetEnded run after the typed values have
  // been handed over.
  forceEndEditing(this);
  Q_EMIT sheetEnded(0);
  hide();
}

void VXWindow::closeEvent(QCloseEvent* event) {
  forceEndEditing(this);
  QMainWindow::closeEvent(event);
}

}  // namespace qd
