// LibraryWindowApp: what the application does with libraries, one open at a time in its window.
// It starts on the default library (the one asked for last, else "Quilldesk Library" in the
// user's documents folder, created there when missing), opens another library in place of the
// open one through the library controller, and offers the new-library command in the window's
// menu. Main thread only.

#ifndef QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_APP_H_
#define QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_APP_H_

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "library/vx_library_controller.h"
#include "library/window/library_window_document.h"

namespace qd {

// The package asked for last when it still exists, else the default package in the documents folder
// (which may not exist yet).
QUrl defaultLibraryUrl();

// The File menu's export command for the library shown in window; the export subsystem
// installs it, and without one the menu has no export item.
using LibraryExportCommand = std::function<void(const std::shared_ptr<VXLedraLibrary>& library, QWidget* window)>;
void setLibraryExportCommand(LibraryExportCommand command);

class LibraryWindowApp : public QObject {
  Q_OBJECT

 public:
  LibraryWindowApp();
  // Opens through the application's one controller instead of a controller of its own.
  explicit LibraryWindowApp(VXLibraryController& controller);
  ~LibraryWindowApp() override;

  // Opens the default library, creating it first when it is the documents folder's and missing.
  // Ends with opened() or openFailed(); a library that cannot be created fails at once.
  void openDefaultLibrary();
  // On the event loop: closes the open library, then opens url in its window, which stays
  // hidden without display (until showWindow).
  void openLibrary(const QUrl& url, bool display = true);
  // Shows the open library's window and brings it to the front; nothing without one.
  void showWindow();
  LibraryWindowDocument* document() const { return document_.get(); }

  // A command of a higher layer in the File menu, after "New Library...": run gets the
  // window and the function that opens a package in it. Main thread, before windows open.
  using FileCommand = std::function<void(QWidget* window, std::function<void(const QUrl&)> open)>;
  static void addFileMenuCommand(const QString& title, FileCommand run);

 public Q_SLOTS:
  void doCreateNewDocument(QObject* sender);

 Q_SIGNALS:
  void opened();
  // The message to show.
  void openFailed(const QString& message);
  // The user closed the window of the open library.
  void lastWindowClosed();

 private:
  void show(std::shared_ptr<VXLedraLibrary> library, bool display);
  void addMenus();

  std::unique_ptr<VXLibraryController> ownController_;
  VXLibraryController& controller_;
  std::unique_ptr<LibraryWindowDocument> document_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_WINDOW_LIBRARY_WINDOW_APP_H_
