/*
 * Keeps one library open at a time and swaps it for the next. An opening runs from openLibrary()
 * through the library controller to a callback, which either emits openFailed() or passes the
 * library to show(); that drops the old LibraryWindowDocument, builds the new one, listens for its
 * closing, fills the menus and emits opened(). The File menu commands and the export command sit
 * in process-wide registries that are read while a window's menus are built, so a later
 * registration does not add an item to an open window. Between construction and destruction the
 * installed library opener also leads to openLibrary().
 */
#include "library/window/library_window_app.h"

#include "library/window/edit_menu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QStandardPaths>

#include "foundation/logger.h"
#include "library/library_sync_commands.h"
#include "library/new_library/create_library.h"
#include "library/new_library/new_library_panel.h"
#include "library/new_library/state_create.h"
#include "library/window/file_menu_commands.h"
#include "library/window/library_sync_menu.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

namespace qd {

namespace {

// The file name passes through localize(), so a translation of "Quilldesk Library" also changes
// the path that is looked for and created.
QUrl documentsLibraryUrl() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QUrl::fromLocalFile(QDir(documents).filePath(localize(QStringLiteral("Quilldesk Library")) +
                                                      QLatin1Char('.') + kLibraryPackageSuffix));
}

// Built on first use, so a command can be registered before this file's own statics would be
// ready. Entries stay for the life of the process.
std::vector<std::pair<QString, LibraryWindowApp::FileCommand>>& fileCommands() {
  static std::vector<std::pair<QString, LibraryWindowApp::FileCommand>> commands;
  return commands;
}

// Empty until the export subsystem installs one; addMenus() tests for that to leave the item out.
LibraryExportCommand& libraryExportCommand() {
  static LibraryExportCommand command;
  return command;
}

// Both values go into one arg() call: with two chained calls, a path that contains "%2" would have
// that part replaced by the error name.
QString openFailureMessage(const QUrl& url, DocumentReadError error) {
  return localize(QStringLiteral("The library \"%1\" could not be opened (%2)."))
      .arg(QDir::toNativeSeparators(url.toLocalFile()), documentReadErrorName(error));
}

}  // namespace

QUrl defaultLibraryUrl() {
  // With nothing stored the URL is empty and not a local file, so the documents folder is used. A
  // package is a directory, so a plain file at the remembered path is passed over too.
  const QUrl last(UserDefaults::standard().stringValue(kLastOpenDocumentUrlKey));
  if (last.isLocalFile() && QFileInfo(last.toLocalFile()).isDir()) return last;
  return documentsLibraryUrl();
}

void setLibraryExportCommand(LibraryExportCommand command) { libraryExportCommand() = std::move(command); }

// controller_ binds to what ownController_ holds, so ownController_ must stay declared before it
// in the class: members are initialized in declaration order.
LibraryWindowApp::LibraryWindowApp()
    : ownController_(std::make_unique<VXLibraryController>()), controller_(*ownController_) {
  installLibraryOpener([this](const QUrl& url) { openLibrary(url); });
}

// ownController_ stays null here, and the caller's controller must outlive this object.
LibraryWindowApp::LibraryWindowApp(VXLibraryController& controller) : controller_(controller) {
  installLibraryOpener([this](const QUrl& url) { openLibrary(url); });
}

// The installed opener captures this, so it has to go before the object does.
LibraryWindowApp::~LibraryWindowApp() { installLibraryOpener(nullptr); }

void LibraryWindowApp::openDefaultLibrary() {
  const QUrl url = defaultLibraryUrl();
  // A remembered library was found on disk by defaultLibraryUrl(), so in practice it is the
  // documents folder's package that gets created here.
  if (!QFileInfo::exists(url.toLocalFile())) {
    QDir().mkpath(QFileInfo(url.toLocalFile()).absolutePath());
    const StateCreate state;
    // A returned string is the failure message; an empty optional means the package was made. The
    // signal is emitted inside this call, so listeners must be connected beforehand.
    if (std::optional<QString> error = createLibraryPackage(url, state.currency(), state.taxRates())) {
      Q_EMIT openFailed(*error);
      return;
    }
    LumoLogger::log().info(QStringLiteral("#create Default library ") + url.toLocalFile());
  }
  openLibrary(url);
}

void LibraryWindowApp::openLibrary(const QUrl& url, bool display) {
  // The callback can run after this object is gone, so it holds a guarded pointer and does nothing
  // once that is null.
  QPointer<LibraryWindowApp> self(this);
  controller_.openDocumentWithContentsOfURL(
      url, [self, url, display](std::shared_ptr<VXLedraLibrary> library, std::optional<DocumentReadError> error) {
        if (!self) return;
        // An old-format library went to the migration prompt, which carries on from here.
        if (error == DocumentReadError::shouldNotOpen) return;
        if (!library) {
          Q_EMIT self->openFailed(openFailureMessage(url, error.value_or(DocumentReadError::invalidFormat)));
          return;
        }
        self->show(std::move(library), display);
      });
}

void LibraryWindowApp::showWindow() {
  if (document_) document_->showWindow();
}

void LibraryWindowApp::show(std::shared_ptr<VXLedraLibrary> library, bool display) {
  if (document_) {
    // Destroying a document that is still open runs its close(), which emits closed(). Without
    // this disconnect, replacing a library would be reported as lastWindowClosed().
    disconnect(document_.get(), nullptr, this, nullptr);
    document_.reset();
  }
  document_ = LibraryWindowDocument::show(std::move(library), display);
  connect(document_.get(), &LibraryWindowDocument::closed, this, &LibraryWindowApp::lastWindowClosed);
  // A library closing by itself is opened again (or reports why not); its document goes on the
  // next turn, after its signal, unless an opening has replaced it by then.
  // A guarded pointer: the next document may be made at the address of a deleted one.
  connect(document_.get(), &LibraryWindowDocument::libraryClosed, this,
          [this, closed = QPointer<LibraryWindowDocument>(document_.get())] {
            QMetaObject::invokeMethod(
                this, [this, closed] { if (closed && document_.get() == closed) document_.reset(); },
                Qt::QueuedConnection);
          });
  // Comes after document_ is set, since addMenus() takes both the window and the library from it.
  addMenus();
  Q_EMIT opened();
}

void LibraryWindowApp::doCreateNewDocument(QObject*) {
  // Without an open library the panel gets no parent window. The call below needs its qd:: prefix
  // because this method hides the free function of the same name.
  QWidget* parent = document_ ? document_->windowController()->window() : nullptr;
  // The library controller opens on the event loop, after the panel has ended.
  qd::doCreateNewDocument(parent, [this](const QUrl& url) { openLibrary(url); });
}

// The title is kept untranslated and localized when a menu is built.
void LibraryWindowApp::addFileMenuCommand(const QString& title, FileCommand run) {
  fileCommands().emplace_back(title, std::move(run));
}

void LibraryWindowApp::addMenus() {
  VXLibraryWindow* window = document_->windowController()->libraryWindow();
  QMenu* file = window->menuBar()->addMenu(localize(QStringLiteral("File")));
  QAction* create = file->addAction(localize(QStringLiteral("New Library...")));
  create->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  connect(create, &QAction::triggered, this, [this] { doCreateNewDocument(nullptr); });
  for (const auto& [title, run] : fileCommands()) {
    // The command is copied into the handler, so the menu item does not depend on the registry's
    // vector, whose elements move when it grows.
    connect(file->addAction(localize(title)), &QAction::triggered, this, [this, window, run = run] {
      // The command may open its package after the window has gone.
      run(window, [self = QPointer<LibraryWindowApp>(this)](const QUrl& url) {
        if (self) self->openLibrary(url);
      });
    });
  }
  file->addSeparator();
  if (libraryExportCommand()) {
    // The handler holds the library weakly, so an item in the menu does not keep a closed library
    // alive.
    QAction* exporting = file->addAction(localize(QStringLiteral("Export...")));
    exporting->setObjectName(QStringLiteral("doExport"));
    // The document list exports its selection, else what it lists; without a list, the library.
    connect(exporting, &QAction::triggered, window,
            [window, exporting, library = std::weak_ptr<VXLedraLibrary>(document_->library())] {
              if (window->sendActionToTarget(QByteArrayLiteral("doExport"), exporting)) return;
              if (std::shared_ptr<VXLedraLibrary> open = library.lock()) libraryExportCommand()(open, window);
            });
    file->addSeparator();
  }
  addSyncCommands(file, document_->library());
  file->addSeparator();
  addFileMenuCommands(*file, window, document_->library());
  file->addSeparator();
  QAction* close = file->addAction(localize(QStringLiteral("Close")));
  close->setShortcut(QKeySequence::Close);
  // Takes the same path as the window's own close button: LibraryWindowDocument sees the close
  // event and closes the library after it.
  connect(close, &QAction::triggered, window, &QWidget::close);
  addEditMenu(window, document_->library());
}

}  // namespace qd
