// VXAppDelegate: the window program's application delegate. It registers the application
// defaults and the client id before anything reads them (initialize), owns the one library
// controller, runs the launch steps in order once the event loop runs, and is where every
// request from outside arrives: the program's own arguments, the bus's Open, Activate and
// ActivateAction, notification clicks. Requests that arrive before set-up has finished
// wait and run afterwards, in the order they came.
//
// One library is open at a time. A request that needs a library opens the default one
// (the most recent, else VXPrefLastOpenDocumentURL, else it shows the choose-library
// window and the request is dropped).
//
// Main thread only.

#ifndef QUILLDESK_APP_DELEGATE_VX_APP_DELEGATE_H_
#define QUILLDESK_APP_DELEGATE_VX_APP_DELEGATE_H_

#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "app/crash/cocoa_app_delegate.h"
#include "library/vx_library_controller.h"
#include "library/window/library_window_app.h"

class QFileDialog;
class QNetworkAccessManager;

namespace qd {

class ChooseLibraryWindow;
class SettingsWindow;
class UserDefaults;

class VXAppDelegate : public CocoaAppDelegate {
  Q_OBJECT

 public:
  // The class initialiser: the registered defaults (Beta only when shortVersion holds a "b"),
  // then a client id under "cid" when there is none. Before setupDefaults, by main().
  static void initialize(UserDefaults& defaults, const QString& shortVersion);
  static bool isBetaVersion(const QString& shortVersion);

  explicit VXAppDelegate(LumoManager& manager, QObject* parent = nullptr);
  ~VXAppDelegate() override;

  VXLibraryController& documentController() { return controller_; }
  LibraryWindowApp& libraries() { return libraries_; }
  // The open library, or none.
  std::shared_ptr<VXLedraLibrary> currentLibrary() const;
  // The library of the window that last had the focus.
  std::shared_ptr<VXLedraLibrary> lastActiveDocument() const { return lastActiveDocument_.lock(); }

  // The launch steps after the event loop has started; openPanel for --open-panel or Alt
  // held; without activate (--no-activate) the default library opens without its window.
  void applicationDidFinishLaunching(bool openPanel, bool activate = true);
  bool isSetupDone() const { return setupDone_; }

  // The entry points from outside; before set-up they wait.
  void openItems(const QList<QUrl>& urls, bool activate);
  // The default library, its window shown and raised unless display is false.
  void activate(bool display = true);
  void activateAction(const QString& name);
  // A click on one of the application's notifications: the default library, then the
  // document of "uid", else the recent imports.
  void notificationActivated(const QVariantMap& payload);

  // Makes sure a library is open, then runs then. Without a library to open the
  // choose-library window shows and then does not run.
  void openDefaultDocumentAndDisplay(bool display, std::function<void()> then = {});
  void openDefaultDocument() { openDefaultDocumentAndDisplay(true); }
  // The open panel for a library package; a chosen one is opened and shown.
  QFileDialog* doOpenDocument();
  ChooseLibraryWindow* chooseLibraryWindow();
  void openFLEWindow();
  void closeChooseLibraryWindow();

  SettingsWindow* settingsWindow();
  void doShowAppSettings();

  // The support form's "Attach Selected Documents" attaches the stored files this gives.
  void setSelectedDocumentPaths(std::function<QStringList()> paths) { selectedDocumentPaths_ = std::move(paths); }
  void murmoModifyMenu(QMenu* menu) override;

  // The shared network access of the application, with its 20 MiB disk cache.
  QNetworkAccessManager* networkAccessManager() const { return network_; }

 private:
  void whenSetUp(std::function<void()> request);
  void setupApplication(bool openPanel, bool activate);
  void openLibrary(const QUrl& url, bool display, std::function<void()> then);
  void libraryOpened();
  void libraryFailed();
  void handleLink(const QUrl& link);
  void applicationStateChanged(Qt::ApplicationState state);
  void applicationWillTerminate();

  VXLibraryController controller_;
  LibraryWindowApp libraries_;
  bool setupDone_ = false;
  std::vector<std::function<void()>> pendingRequests_;  // before set-up, in order
  // What waits for the opening under way; run once it is open, dropped when it fails.
  std::vector<std::function<void()>> waitingForLibrary_;
  bool displayWhenOpened_ = false;
  bool opening_ = false;  // an opening asked for here is under way
  std::weak_ptr<VXLedraLibrary> lastActiveDocument_;
  QPointer<ChooseLibraryWindow> chooseLibraryWindow_;
  QPointer<SettingsWindow> settingsWindow_;
  QNetworkAccessManager* network_ = nullptr;
  std::function<QStringList()> selectedDocumentPaths_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_VX_APP_DELEGATE_H_
