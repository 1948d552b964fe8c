/*
 * Adds the menu command that creates a sample library, and starts the making of its PDFs. The
 * command asks for a path, writes the package on a worker thread and opens it back on the main
 * thread. PDFs are started separately, by the notification that a library's first sync is done, so
 * they also resume for a sample library opened later with PDFs still pending.
 */
#include "import/sample/sample_library_menu.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include "import/module/vx_import.h"
#include "import/sample/sample_library.h"
#include "import/sample/sample_pdfs.h"
#include "library/new_library/create_library.h"
#include "library/vx_ledra_library.h"
#include "library/window/library_window_app.h"
#include "library/window/library_window_document.h"
#include "platform/kit/notification_center.h"
#include "uikit/localize.h"

namespace qd {

namespace {

void newSampleLibrary(QWidget* window, std::function<void(const QUrl&)> open) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QString path = QFileDialog::getSaveFileName(window, localize(QStringLiteral("New Sample Library...")), documents,
                                              localize(QStringLiteral("Quilldesk libraries")) +
                                                  QStringLiteral(" (*.") + kLibraryPackageSuffix + QLatin1Char(')'));
  if (path.isEmpty()) return;
  // The dialog asked about overwriting only for the name as typed. The name with the suffix added
  // is checked by generateFakeData, which refuses a folder that is not empty.
  if (!path.endsWith(QLatin1Char('.') + kLibraryPackageSuffix)) path += QLatin1Char('.') + kLibraryPackageSuffix;
  const QUrl url = QUrl::fromLocalFile(path + QLatin1Char('/'));
  // It has no parent, so the finished handler must delete it.
  auto* watcher = new QFutureWatcher<std::optional<QString>>();
  // The window is held by QPointer because it may be closed while the worker runs; the warning
  // then simply has no parent.
  QObject::connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, watcher,
                   [watcher, url, open = std::move(open), window = QPointer<QWidget>(window)] {
                     watcher->deleteLater();
                     if (std::optional<QString> failure = watcher->result()) {
                       QMessageBox::warning(window, QStringLiteral("Quilldesk"), *failure);
                       // A package the script gave nothing for is still a library.
                       if (!QFileInfo::exists(QDir(url.toLocalFile()).filePath(QStringLiteral("info.json")))) return;
                     }
                     open(url);
                   });
  // Set after connecting, so that a future that ends quickly cannot finish unnoticed. The worker
  // gets its own copy of the URL and the default options.
  watcher->setFuture(QtConcurrent::run([url] { return generateFakeData(url); }));
}

// The window shows a library once its first sync round is done: from then on its import
// queue may run, and a sample library's PDFs are made.
void startSamplePdfs(const Notification& notification) {
  std::shared_ptr<VXLedraLibrary> library = VXLedraLibrary::currentLibrary();
  // The notification comes from any library; only the current one is served, recognised by its
  // address.
  if (!library || library.get() != notification.sender) return;
  std::shared_ptr<SamplePdfMaker> maker = SamplePdfMaker::of(*library);
  std::shared_ptr<VXImport> import = VXImport::of(*library);
  // Without pending PDFs, as in an ordinary library, the import queue is not started from here.
  if (!maker || !import || !maker->pending()) return;
  import->kickOffImports();
}

}  // namespace

void installSampleLibraryCommand() {
  // startSamplePdfs gives up when either module is missing from a library, so both are registered
  // before its observer is added.
  VXImport::registerWithLibraries();
  SamplePdfMaker::registerWithLibraries();
  NotificationCenter::defaultCenter().addObserver(kLibraryDidFinishFirstSyncNotification, nullptr, startSamplePdfs);
  LibraryWindowApp::addFileMenuCommand(QStringLiteral("New Sample Library..."), newSampleLibrary);
}

}  // namespace qd
