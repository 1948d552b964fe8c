/*
 * Keeps the links between a controller and its window in step and announces library changes.
 */
#include "uikit/vx_window_controller.h"

#include "uikit/vx_window.h"

namespace qd {

VXWindowController::VXWindowController(QObject* parent) : QObject(parent) {}

VXWindowController::~VXWindowController() { delete window_.data(); }

void VXWindowController::setWindow(VXWindow* window) {
  if (window == window_) return;
  if (window_) window_->setWindowController(nullptr);
  window_ = window;
  if (window) window->setWindowController(this);
}

void VXWindowController::setLibrary(const std::shared_ptr<VXLedraLibrary>& library) {
  // A library that has gone locks to null, so setting null after that emits nothing.
  if (library == library_.lock()) return;
  library_ = library;
  Q_EMIT libraryChanged();
}

}  // namespace qd
