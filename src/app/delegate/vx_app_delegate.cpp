/*
 * Steers the window process from its default settings through startup and library opening to the
 * final save. Requests that arrive before setupApplication wait in pendingRequests_; later ones
 * run at once. Opening is asynchronous to its callers: while opening_ is set, follow-up work waits
 * in waitingForLibrary_ and wishes to show the window gather in displayWhenOpened_. libraryOpened
 * then shows the window and runs that work, while libraryFailed discards it. When there is no
 * library to open, the window for choosing one appears instead.
 */
#include "app/delegate/vx_app_delegate.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>
#include <QWindow>

#include "app/crash/lumo_manager.h"
#include "app/delegate/app_menus.h"
#include "app/delegate/choose_library_window.h"
#include "app/delegate/default_handler.h"
#include "app/delegate/open_items.h"
#include "app/delegate/open_items_import.h"
#include "app/delegate/recent_libraries.h"
#include "app/delegate/settings_window.h"
#include "app/shell/reminders.h"
#include "app/shell/shell_services.h"
#include "app/shell/updater.h"
#include "foundation/interface_notifications.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/vx_ledra_library.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/atomic_file.h"
#include "platform/kit/notification_center.h"
#include "platform/kit/notifier.h"
#include "platform/kit/private_temp_folder.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

namespace qd {

namespace {

// 20 MiB: 20 * 1024 * 1024 = 20971520.
constexpr qint64 kDiskCacheBytes = 20971520;
constexpr qsizetype kLoggedItemCharacters = 300;
const QString kDesktopFile = QStringLiteral("org.quilldesk.Quilldesk.desktop");

}  // namespace

// A lower-case b anywhere marks a beta: "2.1b3" is one, "2.1" is not.
bool VXAppDelegate::isBetaVersion(const QString& shortVersion) { return shortVersion.contains(QLatin1Char('b')); }

void VXAppDelegate::initialize(UserDefaults& defaults, const QString& shortVersion) {
  ValueObject registered{{QStringLiteral("VXPDFAutoScales"), Value(true)},
                         {QStringLiteral("VXPDFDisplayMode"), Value(int64_t{1})},
                         {QStringLiteral("ReminderActive"), Value(true)},
                         {QStringLiteral("ReminderEndOf"), Value(int64_t{0})},
                         {QStringLiteral("ReminderPeriod"), Value(int64_t{0})},
                         {QStringLiteral("ShowUnconfirmed"), Value(false)},
                         {QStringLiteral("showWindowTitle"), Value(true)}};
  if (isBetaVersion(shortVersion)) registered[QStringLiteral("Beta")] = Value(true);
  defaults.registerDefaults(registered);
  // An identifier is generated only while none is stored, so an existing one is left as it is.
  if (defaults.stringValue(QStringLiteral("cid")).isEmpty()) defaults.setValue(QStringLiteral("cid"), Value(qyUUID()));
}

VXAppDelegate::VXAppDelegate(LumoManager& manager, QObject* parent)
    : CocoaAppDelegate(manager, parent), libraries_(controller_) {
  connect(&libraries_, &LibraryWindowApp::opened, this, &VXAppDelegate::libraryOpened);
  connect(&libraries_, &LibraryWindowApp::openFailed, this, [this](const QString& message) {
    LumoLogger::log().error(message);
    libraryFailed();
  });
  // The user closing the library's window ends the program.
  connect(&libraries_, &LibraryWindowApp::lastWindowClosed, this, [] { QCoreApplication::quit(); });
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    LibraryWindowDocument* document = libraries_.document();
    // Focus moves to no window when another program comes to the front; lastActiveDocument_ then
    // keeps its value.
    if (!window || !document) return;
    QWidget* libraryWindow = document->windowController()->libraryWindow();
    // Only the library's own top-level window counts. Focus in a dialog or the settings window
    // does not change the last active document.
    if (libraryWindow->windowHandle() != window) return;
    lastActiveDocument_ = document->library();
    LumoLogger::log().info(QStringLiteral("Window did become key: %1").arg(document->library()->displayName()));
  });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &VXAppDelegate::applicationStateChanged);
  connect(qApp, &QCoreApplication::aboutToQuit, this, &VXAppDelegate::applicationWillTerminate);
}

VXAppDelegate::~VXAppDelegate() = default;

std::shared_ptr<VXLedraLibrary> VXAppDelegate::currentLibrary() const {
  LibraryWindowDocument* document = libraries_.document();
  return document ? document->library() : nullptr;
}

void VXAppDelegate::applicationDidFinishLaunching(bool openPanel, bool activate) {
  LumoLogger::log().info(QStringLiteral("Quilldesk %1 started").arg(QCoreApplication::applicationVersion()));
  Updater::shared();
  UserDefaults& defaults = UserDefaults::standard();
  // Set at the first start that does not follow a crash, and not written again once true.
  if (!manager().didCrashLastTime() && !defaults.boolValue(QStringLiteral("FirstLaunchCheck")))
    defaults.setValue(QStringLiteral("FirstLaunchCheck"), Value(true));
  switch (setAsDefaultHandler(kInvoiceExportMimeType, kDesktopFile)) {
    case DefaultHandlerResult::set:
      LumoLogger::log().info(QStringLiteral("Successfully set as default handler for %1").arg(kInvoiceExportMimeType));
      break;
    case DefaultHandlerResult::alreadySet:
      break;
    case DefaultHandlerResult::failed:
      LumoLogger::log().warn(QStringLiteral("Failed to set as default handler for %1").arg(kInvoiceExportMimeType));
      break;
  }
  setupApplication(openPanel, activate);
  LumoLogger::log().info(QStringLiteral("applicationDidFinishLaunching"));
}

// The order matters: the network cache is in place before any waiting request runs, and the
// default library is considered only after those requests had their chance to open another.
void VXAppDelegate::setupApplication(bool openPanel, bool activate) {
  LumoLogger::log().info(QStringLiteral("setupApplication"));
  // Set before the waiting requests run, so one that calls whenSetUp again is carried out directly
  // instead of being queued after the queue was emptied.
  setupDone_ = true;
  // Qt's network cache keeps no memory part: the disk cache is the whole of it.
  network_ = new QNetworkAccessManager(this);
  auto* cache = new QNetworkDiskCache(network_);
  cache->setCacheDirectory(
      QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("network")));
  cache->setMaximumCacheSize(kDiskCacheBytes);
  // The manager takes ownership of the cache, so both go away with this object.
  network_->setCache(cache);
  // What arrived while starting comes first, so a library among it is not opened twice.
  std::vector<std::function<void()>> pending = std::move(pendingRequests_);
  pendingRequests_.clear();
  for (const std::function<void()>& request : pending) request();
  // Holding Alt at launch brings up the open panel instead of the default library. The keyboard is
  // queried directly, since no key event need have reached the program yet.
  if (openPanel || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier))
    doOpenDocument();
  else if (!currentLibrary() && !opening_)
    openDefaultDocumentAndDisplay(activate);
  startShellServices([this](const QVariantMap& payload) { notificationActivated(payload); });
}

// Requests are kept in order of arrival. Whatever they capture must be held by value, because they
// may run long after the caller has returned.
void VXAppDelegate::whenSetUp(std::function<void()> request) {
  if (setupDone_) {
    request();
    return;
  }
  pendingRequests_.push_back(std::move(request));
}

void VXAppDelegate::openItems(const QList<QUrl>& urls, bool activate) {
  whenSetUp([this, urls, activate] {
    // An import link carries a whole PDF: the log gets its start only.
    QStringList names;
    for (const QUrl& url : urls) names.append(url.toString().left(kLoggedItemCharacters));
    LumoLogger::log().info(QStringLiteral("FILENAMES %1").arg(names.join(QStringLiteral(", "))));
    const OpenItemsPlan plan = planOpenItems(urls);
    // A link takes precedence: libraries and files given along with it are not handled.
    if (plan.link) {
      handleLink(*plan.link);
      return;
    }
    // Both must agree: the kind of items has to call for a window and the launch must want it in
    // front.
    const bool display = plan.display && activate;
    if (!plan.libraries.empty()) {
      const std::vector<OpenItem> others = plan.others;
      // The others go into the library once it is open; the other libraries are not opened.
      openLibrary(plan.libraries.back(), display, [this, others] {
        // Asked for again here because the callback runs after the opening, when the library
        // pointer from the time of the request would be of no use.
        if (std::shared_ptr<VXLedraLibrary> library = currentLibrary(); library && !others.empty())
          importOpenItems(*library, others);
      });
      return;
    }
    if (plan.others.empty()) return;
    // Files given without a library go into the default one, which is opened first if necessary.
    openDefaultDocumentAndDisplay(display, [this, others = plan.others] {
      if (std::shared_ptr<VXLedraLibrary> library = currentLibrary()) importOpenItems(*library, others);
    });
  });
}

// The host part of the link selects the action, in any letter case; everything but import is
// treated as a support link.
void VXAppDelegate::handleLink(const QUrl& link) {
  if (link.host().compare(QLatin1String("import"), Qt::CaseInsensitive) != 0) {
    handleSupportURL(link);
    return;
  }
  QString refusal;
  const std::optional<QByteArray> pdf = pdfOfImportLink(link, &refusal);
  std::shared_ptr<VXLedraLibrary> library = currentLibrary();
  if (!pdf || !library) {
    // The link's own refusal is reported first; the missing library is named only when the PDF
    // could be read.
    LumoLogger::log().warn(QStringLiteral("Import link not imported: %1").arg(pdf ? QStringLiteral("no library open") : refusal));
    return;
  }
  importLinkPDF(*library, *pdf);
}

void VXAppDelegate::activate(bool display) {
  whenSetUp([this, display] { openDefaultDocumentAndDisplay(display); });
}

// Showing the reminder needs the setup to be done but no library, so none is opened for it.
void VXAppDelegate::activateAction(const QString& name) {
  whenSetUp([name] {
    if (name == QLatin1String("remind"))
      Reminders::showReminder(Notifier::shared(), {});
    else
      LumoLogger::log().warn(QStringLiteral("Unknown action %1").arg(name));
  });
}

// Needs no whenSetUp, since the services that call it are started at the end of the setup. The
// selection is posted from the callback so that a library window exists to receive it.
void VXAppDelegate::notificationActivated(const QVariantMap& payload) {
  const QString uid = payload.value(QStringLiteral("uid")).toString();
  openDefaultDocumentAndDisplay(true, [uid] {
    if (!uid.isEmpty())
      postInterfaceNotification(kShouldSelectDocumentByUIDNotification, Value(uid));
    else
      postInterfaceNotification(kShouldSelectTreeNodeNotification, Value(QStringLiteral("filter/recent")));
  });
}

// Three cases: a settled library is shown if wanted and the callback runs before this returns;
// during an opening the callback joins the queue; otherwise the most recent library is looked up
// and opened.
void VXAppDelegate::openDefaultDocumentAndDisplay(bool display, std::function<void()> then) {
  LumoLogger::log().info(QStringLiteral("openDefaultDocumentAndDisplay"));
  if (currentLibrary() && !opening_) {
    if (display) libraries_.showWindow();
    if (then) then();
    return;
  }
  if (opening_) {
    // Wishes to show the window add up: once one caller asked for it, a later call with display
    // false does not take it back.
    displayWhenOpened_ = displayWhenOpened_ || display;
    if (then) waitingForLibrary_.push_back(std::move(then));
    return;
  }
  UserDefaults& defaults = UserDefaults::standard();
  QList<QUrl> recent = recentLibraries(defaults);
  QUrl url = recent.isEmpty() ? QUrl() : recent.first();
  // With no recent library the last stored URL is the fallback. One that is not a local file is
  // logged and dropped, which leads to the chooser below.
  if (url.isEmpty()) {
    const QString stored = defaults.stringValue(kLastOpenDocumentUrlKey);
    url = QUrl(stored);
    if (!stored.isEmpty() && !url.isLocalFile()) LumoLogger::log().warn(QStringLiteral("Last URL: %1").arg(stored));
    if (!url.isLocalFile()) url = QUrl();
  }
  if (url.isEmpty()) {
    openFLEWindow();
    return;
  }
  openLibrary(url, display, std::move(then));
}

void VXAppDelegate::openLibrary(const QUrl& url, bool display, std::function<void()> then) {
  // The open library asked for again is only shown (when asked), not read a second time.
  if (std::shared_ptr<VXLedraLibrary> open = currentLibrary(); open && !opening_ &&
      QFileInfo(open->fileURL().toLocalFile()).canonicalFilePath() == QFileInfo(url.toLocalFile()).canonicalFilePath()) {
    if (display) libraries_.showWindow();
    if (then) then();
    return;
  }
  // The queue and both flags are set before libraries_.openLibrary is called, so they are right
  // even if its opened or openFailed signal arrives during that call.
  if (then) waitingForLibrary_.push_back(std::move(then));
  displayWhenOpened_ = display;
  opening_ = true;
  closeChooseLibraryWindow();
  libraries_.openLibrary(url, display);
}

void VXAppDelegate::libraryOpened() {
  // Cleared first, so a callback below that asks for the default library finds it settled and gets
  // it at once.
  opening_ = false;
  std::shared_ptr<VXLedraLibrary> library = currentLibrary();
  if (!library) return;
  noteRecentLibrary(UserDefaults::standard(), library->fileURL());
  addApplicationMenus(libraries_.document()->windowController()->libraryWindow()->menuBar(), *this);
  lastActiveDocument_ = library;
  // The window is shown before the waiting work runs, so a selection or import takes place in a
  // visible window.
  if (displayWhenOpened_) libraries_.showWindow();
  displayWhenOpened_ = false;
  // The queue is moved out before it is run: a callback that starts another opening adds to the
  // emptied member, not to the list being walked, and its work waits for that opening.
  std::vector<std::function<void()>> waiting = std::move(waitingForLibrary_);
  waitingForLibrary_.clear();
  for (const std::function<void()>& then : waiting) then();
}

// The waiting work was meant for the library that did not open, so it is dropped rather than run
// on another. The chooser appears only if no earlier library is still open.
void VXAppDelegate::libraryFailed() {
  opening_ = false;
  waitingForLibrary_.clear();
  displayWhenOpened_ = false;
  if (!currentLibrary()) openFLEWindow();
}

QFileDialog* VXAppDelegate::doOpenDocument() {
  ChooseLibraryWindow* choose = chooseLibraryWindow_;
  QWidget* parent = choose && choose->isVisible() ? choose : nullptr;
  auto* panel = new QFileDialog(parent, localize(QStringLiteral("Open Library...")),
                                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  // The panel deletes itself when closed, so the returned pointer must not be kept beyond that.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setObjectName(QStringLiteral("openLibraryPanel"));
  panel->setFileMode(QFileDialog::Directory);
  panel->setOption(QFileDialog::ShowDirsOnly);
  panel->setNameFilter(localize(QStringLiteral("Quilldesk libraries")) + QStringLiteral(" (*") + kLibrarySuffix +
                       QLatin1Char(')'));
  connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
    // openLibrary hides the chooser only when it starts an opening. Picking the library that is
    // already open returns before that, so the chooser is hidden here as well.
    closeChooseLibraryWindow();
    openLibrary(QUrl::fromLocalFile(path), true, {});
  });
  // Returns at once; the choice arrives later through fileSelected, and cancelling changes
  // nothing.
  panel->open();
  return panel;
}

ChooseLibraryWindow* VXAppDelegate::chooseLibraryWindow() {
  if (!chooseLibraryWindow_) {
    // The recent libraries are read when the window is made.
    chooseLibraryWindow_ = new ChooseLibraryWindow(recentDocuments(UserDefaults::standard()));
    chooseLibraryWindow_->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooseLibraryWindow_, &ChooseLibraryWindow::openRequested, this,
            [this](const QUrl& url) { openLibrary(url, true, {}); });
    connect(chooseLibraryWindow_, &ChooseLibraryWindow::openPanelRequested, this, [this] { doOpenDocument(); });
    // Closed without a library, nothing is left to show: the program ends.
    connect(chooseLibraryWindow_, &ChooseLibraryWindow::closedByUser, this, [this] {
      if (!currentLibrary() && !opening_) QCoreApplication::quit();
    });
  }
  return chooseLibraryWindow_;
}

void VXAppDelegate::openFLEWindow() {
  ChooseLibraryWindow* window = chooseLibraryWindow();
  window->show();
  // Needed when the window is already visible, where show alone would leave it behind others.
  window->raise();
  window->activateWindow();
}

void VXAppDelegate::closeChooseLibraryWindow() {
  // Hidden, not closed: closing would delete the window because of WA_DeleteOnClose.
  if (chooseLibraryWindow_) chooseLibraryWindow_->hide();
}

SettingsWindow* VXAppDelegate::settingsWindow() {
  if (!settingsWindow_) settingsWindow_ = makeApplicationSettingsWindow();
  return settingsWindow_;
}

void VXAppDelegate::doShowAppSettings() {
  SettingsWindow* window = settingsWindow();
  window->show();
  window->raise();
  window->activateWindow();
}

// The file is read when its menu item is chosen, not when the menu is built. Without a support
// form or without data from the file, nothing is attached.
void VXAppDelegate::murmoModifyMenu(QMenu* menu) {
  addAttachDocumentsItem(menu, selectedDocumentPaths_, [this](const QString& path) {
    SupportForm* form = supportForm();
    std::optional<QByteArray> data = readWholeFile(path);
    if (form && data) form->addAttachment({QFileInfo(path).fileName(), *data});
  });
}

// Leaving the program for another one is taken as the moment to save; the other states are
// ignored. The save is requested by notification, so this method needs no document.
void VXAppDelegate::applicationStateChanged(Qt::ApplicationState state) {
  if (state != Qt::ApplicationInactive) return;
  LumoLogger::log().trace(QStringLiteral("applicationWillResignActive"));
  NotificationCenter::defaultCenter().post(kShouldSaveDocumentNotification);
}

// Runs on aboutToQuit, so it covers each of the quit calls above. The library is saved while its
// document is still open, and the temporary folder goes last, after the document has been closed.
void VXAppDelegate::applicationWillTerminate() {
  if (LibraryWindowDocument* document = libraries_.document()) {
    document->library()->saveDocument();
    document->close();
  }
  destroyPrivateTempFolder();
}

}  // namespace qd
