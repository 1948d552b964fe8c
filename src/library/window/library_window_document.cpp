/*
 * Ties an open library to its window so that closing either one closes the other. A close event
 * from the user queues close(), which shuts window and library and emits closed(); the library's
 * own closing notice leads to libraryDidClose(), which shuts the window and emits libraryClosed().
 * Both go through closeWindow(), and closed_ lets the first of them win.
 */
#include "library/window/library_window_document.h"

#include <QEvent>

#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"

namespace qd {

namespace {

bool syncRunsFinishLoading = false;

}  // namespace

void setSyncRunsFinishLoading(bool posts) { syncRunsFinishLoading = posts; }

std::unique_ptr<LibraryWindowDocument> LibraryWindowDocument::show(std::shared_ptr<VXLedraLibrary> library,
                                                                   bool display) {
  std::unique_ptr<LibraryWindowDocument> document(new LibraryWindowDocument(std::move(library), display));
  // Waits for the first sync only if sync runs announce its end and this library has a sync
  // observer. With the flag on but no observer no notice would come, and the overlay would stay;
  // so the library, then the window, finish loading here.
  if (!syncRunsFinishLoading || !document->library_->syncObserver()) {
    document->library_->finishLoading();
    document->firstSyncDidFinish();
  }
  return document;
}

LibraryWindowDocument::LibraryWindowDocument(std::shared_ptr<VXLedraLibrary> library, bool display)
    : library_(std::move(library)), controller_(std::make_unique<VXLedraWindowController>()) {
  controller_->setLibrary(library_);
  for (const std::shared_ptr<VXLedraUtil>& module : library_->modules()) module->libraryWindowWasMade();
  VXLibraryWindow* window = controller_->libraryWindow();
  window->setTitleText(library_->displayName());
  window->installEventFilter(this);
  firstSyncObserver_ = NotificationCenter::defaultCenter().addObserver(
      kLibraryDidFinishFirstSyncNotification, library_.get(),
      [this](const Notification&) { firstSyncDidFinish(); }, NotificationCenter::Delivery::MainThread);
  libraryCloseObserver_ = NotificationCenter::defaultCenter().addObserver(
      kLibraryDidCloseNotification, library_.get(), [this](const Notification&) { libraryDidClose(); },
      NotificationCenter::Delivery::MainThread);
  if (display) window->show();
}

void LibraryWindowDocument::showWindow() {
  if (closed_) return;
  QWidget* window = controller_->libraryWindow();
  window->showNormal();
  window->raise();
  window->activateWindow();
}

// Emits closed() when the document is still open, so an owner that wants to drop it silently
// disconnects first.
LibraryWindowDocument::~LibraryWindowDocument() { close(); }

void LibraryWindowDocument::firstSyncDidFinish() { controller_->finishLoading(); }

void LibraryWindowDocument::close() {
  if (closed_) return;
  closeWindow();
  library_->close();
  Q_EMIT closed();
}

void LibraryWindowDocument::libraryDidClose() {
  if (closed_) return;
  closeWindow();
  Q_EMIT libraryClosed();
}

void LibraryWindowDocument::closeWindow() {
  // Set before anything else, so a close() or libraryDidClose() arriving during the teardown
  // returns at once.
  closed_ = true;
  NotificationCenter::defaultCenter().removeObserver(firstSyncObserver_);
  NotificationCenter::defaultCenter().removeObserver(libraryCloseObserver_);
  // Removed before the window is closed below, or that close event would queue another close().
  controller_->libraryWindow()->removeEventFilter(this);
  // The window's destructor asserts that its represented object has been cleared.
  controller_->setRepresentedObject(QVariant());
  controller_->libraryWindow()->setRepresentedObject(QVariant());
  controller_->libraryWindow()->close();
}

bool LibraryWindowDocument::eventFilter(QObject* watched, QEvent* event) {
  // The user closed the window: the library goes with it, after the window's own handling.
  if (event->type() == QEvent::Close && watched == controller_->libraryWindow()) {
    // Queued because closeWindow() removes this filter and closes the window again, which must not
    // happen while the event is still being delivered.
    QMetaObject::invokeMethod(this, &LibraryWindowDocument::close, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qd
