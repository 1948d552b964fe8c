#include "library/window/library_window_app.h"

#include "foundation/logger.h"
#include "library/new_library/create_library.h"
#include "library/new_library/new_library_panel.h"
#include "library/new_library/state_create.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>

namespace qd {

namespace {

QUrl documentsLibraryUrl() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QUrl::fromLocalFile(
      QDir(documents).filePath(localize(QStringLiteral("Quilldesk Library")) + QLatin1Char('.') + kLibraryPackageSuffix));
}

QString openFailureMessage(const QUrl& url, DocumentReadError error) {
  return localize(QStringLiteral("The library \"%1\" could not be opened (%2)."))
      .arg(QDir::toNativeSeparators(url.toLocalFile()), documentReadErrorName(error));
}

}  // namespace

QUrl defaultLibraryUrl() {
  const QUrl last(UserDefaults::standard().stringValue(kLastOpenDocumentDefaultsKey));
  if (last.isLocalFile() && QFileInfo(last.toLocalFile()).isDir()) return last;
  return documentsLibraryUrl();
}

LibraryWindowApp::LibraryWindowApp() = default;

LibraryWindowApp::~LibraryWindowApp() = default;

std::optional<QString> LibraryWindowApp::openDefaultLibrary() {
  const QUrl url = defaultLibraryUrl();
  if (!QFileInfo::exists(url.toLocalFile())) {
    QDir().mkpath(QFileInfo(url.toLocalFile()).absolutePath());
    const StateCreate state;
    if (std::optional<QString> error = createLibraryPackage(url, state.currency(), state.taxRates())) return error;
    LumoLogger::log().info(QStringLiteral("#create Default library ") + url.toLocalFile());
  }
  return openLibrary(url);
}

std::optional<QString> LibraryWindowApp::openLibrary(const QUrl& url) {
  if (document_) {
    disconnect(document_.get(), nullptr, this, nullptr);
    document_.reset();
  }
  std::optional<DocumentReadError> error;
  document_ = LibraryWindowDocument::open(url, &error);
  if (!document_) return openFailureMessage(url, *error);
  UserDefaults::standard().setValue(kLastOpenDocumentDefaultsKey, url.toString());
  connect(document_.get(), &LibraryWindowDocument::closed, this, &LibraryWindowApp::lastWindowClosed);
  addMenus();
  return std::nullopt;
}

void LibraryWindowApp::doCreateNewDocument(QObject*) {
  QWidget* parent = document_ ? document_->windowController()->window() : nullptr;
  qd::doCreateNewDocument(parent, [this](const QUrl& url) {
    // The panel belongs to the old window, which goes; open once the panel has ended.
    QMetaObject::invokeMethod(
        this,
        [this, url] {
          if (std::optional<QString> error = openLibrary(url)) QMessageBox::warning(nullptr, QString(), *error);
        },
        Qt::QueuedConnection);
  });
}

void LibraryWindowApp::addMenus() {
  VXLibraryWindow* window = document_->windowController()->libraryWindow();
  QMenu* file = window->menuBar()->addMenu(localize(QStringLiteral("File")));
  QAction* create = file->addAction(localize(QStringLiteral("New Library...")));
  create->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  connect(create, &QAction::triggered, this, [this] { doCreateNewDocument(nullptr); });
  file->addSeparator();
  QAction* close = file->addAction(localize(QStringLiteral("Close")));
  close->setShortcut(QKeySequence::Close);
  connect(close, &QAction::triggered, window, &QWidget::close);
}

int runLibraryWindowApp() {
  LibraryWindowApp libraries;
  if (std::optional<QString> error = libraries.openDefaultLibrary()) {
    LumoLogger::log().error(*error);
    QMessageBox::critical(nullptr, QStringLiteral("Quilldesk"), *error);
    return 1;
  }
  QObject::connect(&libraries, &LibraryWindowApp::lastWindowClosed, qApp, &QCoreApplication::quit);
  return QApplication::exec();
}

}  // namespace qd
