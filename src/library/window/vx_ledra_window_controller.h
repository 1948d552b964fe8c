// VXLedraWindowController: the controller of a library's window. It builds the window from its
// form, owns the search field and the loading overlay, and installs the main view (sidebar,
// list, viewer, inspector) once, when the library's first sync round has finished.
// Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_VX_LEDRA_WINDOW_CONTROLLER_H_
#define QUILLDESK_LIBRARY_WINDOW_VX_LEDRA_WINDOW_CONTROLLER_H_

#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <functional>
#include <memory>

#include "foundation/interface_notifications.h"
#include "uikit/vx_view.h"
#include "uikit/vx_view_controller.h"
#include "uikit/vx_window_controller.h"

class QMenu;

namespace qd {

class VXLibraryWindow;

// Makes the main view controller of a library window; the main window installs its own. Without
// one the window shows the four panes empty.
using MainViewControllerFactory = std::function<std::unique_ptr<VXViewController>()>;
void setMainViewControllerFactory(MainViewControllerFactory factory);

class VXLedraWindowController : public VXWindowController {
  Q_OBJECT

 public:
  // Builds the window from its form, the spinner turning.
  explicit VXLedraWindowController(QObject* parent = nullptr);
  ~VXLedraWindowController() override;

  VXLibraryWindow* libraryWindow() const;
  bool didFinishLoading() const { return didFinishLoading_; }
  QMenu* importMenu() const { return importMenu_.get(); }
  QLineEdit* searchField() const { return searchField_; }
  VXView* loadingOverlay() const { return loadingOverlay_; }
  QProgressBar* loadingSpinner() const { return loadingSpinner_; }
  VXView* mainView() const { return mainView_; }
  VXViewController* mainViewController() const { return mainViewController_.get(); }

  // The library's search text; setting it stores it in the library (which posts
  // "NOTIFICATION_didChangeSearchString") when it changes, and shows it in the search field.
  // A window without library keeps the text itself.
  QString searchString() const;
  void setSearchString(const QString& text);

 public Q_SLOTS:
  // Installs the main view in place of the loading overlay, once: later calls only log.
  void finishLoading();
  // Focuses the search field.
  void doShowSearch(QObject* sender);
  // Selects all documents and searches for the clipboard's text; focuses the field when the
  // text is not empty.
  void doShowSearchUsingClipboard(QObject* sender);

 protected:
  // Up and down in the search field move the document list's selection instead.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool didFinishLoading_ = false;
  std::unique_ptr<QMenu> importMenu_;
  QPointer<QLineEdit> searchField_;
  QPointer<VXView> loadingOverlay_;
  QPointer<QProgressBar> loadingSpinner_;
  QPointer<VXView> mainView_;
  std::unique_ptr<VXViewController> mainViewController_;
  QString searchString_;  // only while the window has no library
  NotificationObservers observers_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_VX_LEDRA_WINDOW_CONTROLLER_H_
