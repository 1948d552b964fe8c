/*
 * Adds the import commands to a library window's File menu and shows what they open. Installing
 * registers a callback that receives each window's menu and library, hands the library's sources
 * two questions to ask as modal boxes, and connects the menu actions. The scanner actions meet in
 * one function that keeps a single window for the process and remembers its mode in the user
 * defaults.
 */
#include "import/menu/import_file_menu.h"

#include "import/module/vx_import.h"
#include "import/scanner/scan_hand_off.h"
#include "import/scanner/scanner_window.h"
#include "import/sources/vx_settings_tracked_folders.h"
#include "import/sources/vx_sources.h"
#include "library/vx_ledra_library.h"
#include "library/window/file_menu_commands.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qd {

namespace {

// A QPointer turns null by itself when the window is deleted elsewhere, so the next opening makes
// a new one instead of touching a dead object.
QPointer<ScannerWindow>& scannerWindow() {
  static QPointer<ScannerWindow> window;
  return window;
}

// "Tracked Folder Not Found": true for Remove Tracker.
bool askRemoveTracker(QWidget* parent, const QString& path) {
  QMessageBox box(QMessageBox::Warning, localize(QStringLiteral("Tracked Folder Not Found")),
                  localize(QStringLiteral("We were not able to locate the following folder?\n\n%1"))
                      .arg(path.isEmpty() ? localize(QStringLiteral("<Empty>")) : path),
                  QMessageBox::NoButton, parent);
  box.addButton(localize(QStringLiteral("Continue")), QMessageBox::AcceptRole);
  QPushButton* remove = box.addButton(localize(QStringLiteral("Remove Tracker")), QMessageBox::DestructiveRole);
  box.exec();
  // Only the Remove button gives true; any other way out of the box leaves the tracker in place.
  return box.clickedButton() == remove;
}

VXSources::WatchOfferAnswer askWatchOffer(QWidget* parent, const QString& path) {
  QMessageBox box(QMessageBox::Question, localize(QStringLiteral("Add tracked folder")),
                  localize(QStringLiteral("Would you like to automatically import ledra that are added to this folder?\n\n%1"))
                      .arg(path),
                  QMessageBox::NoButton, parent);
  QPushButton* add = box.addButton(localize(QStringLiteral("Add Tracker")), QMessageBox::AcceptRole);
  box.addButton(localize(QStringLiteral("Skip")), QMessageBox::RejectRole);
  box.setDefaultButton(add);
  auto* never = new QCheckBox(localize(QStringLiteral("Never ask again")));
  box.setCheckBox(never);
  box.exec();
  // The two answers are independent: ticking the box and then pressing Add Tracker gives true for
  // both.
  return {.addTracker = box.clickedButton() == add, .neverAskAgain = never->isChecked()};
}

void openTrackedFolders(const std::shared_ptr<VXLedraLibrary>& library, QWidget* window) {
  auto* dialog = new QDialog(window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(localize(QStringLiteral("Watched Folders")));
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new VXSettingsTrackedFolders(library, dialog));
  dialog->resize(560, 320);
  dialog->show();
}

void addImportCommands(QMenu* file, const std::shared_ptr<VXLedraLibrary>& library, QWidget* window) {
  if (std::shared_ptr<VXSources> sources = library ? VXSources::of(*library) : nullptr) {
    // The questions are stored and may be asked after the window is gone; the pointer then reads
    // null and the box opens without a parent.
    QPointer<QWidget> parent(window);
    sources->setRemoveTrackerQuestion([parent](const QString& path) { return askRemoveTracker(parent, path); });
    sources->setWatchOfferQuestion([parent](const QString& path) { return askWatchOffer(parent, path); });
  }
  // The menu must not keep the library alive. Once it is gone, or when none was given, Watched
  // Folders does nothing. The raw window pointer is fine here because the window is also the
  // connection's context, so its end breaks the connection.
  std::weak_ptr<VXLedraLibrary> weak = library;
  QObject::connect(file->addAction(localize(QStringLiteral("Watched Folders..."))), &QAction::triggered, window,
                   [weak, window] {
                     if (std::shared_ptr<VXLedraLibrary> library = weak.lock()) openTrackedFolders(library, window);
                   });
  QObject::connect(file->addAction(localize(QStringLiteral("Scan..."))), &QAction::triggered, window,
                   [] { openScannerWindow(false); });
  QObject::connect(file->addAction(localize(QStringLiteral("Scan to File..."))), &QAction::triggered, window,
                   [] { openScannerWindow(true); });
}

}  // namespace

void installImportFileMenu() {
  // The initialiser of a local static runs once, so later calls register nothing twice.
  static const bool installed = [] {
    VXImport::registerWithLibraries();
    registerFileMenuCommand([](QMenu& file, QWidget* window, const std::shared_ptr<VXLedraLibrary>& library) {
      addImportCommands(&file, library, window);
    });
    return true;
  }();
  (void)installed;
}

ScannerWindow* openScannerWindow(bool fileMode) {
  UserDefaults& defaults = UserDefaults::standard();
  // Compare before storing, or the old mode is lost and a change can't be seen.
  const bool changed = defaults.boolValue(kScannerShowFileType) != fileMode;
  defaults.setValue(kScannerShowFileType, fileMode);
  QPointer<ScannerWindow>& window = scannerWindow();
  if (window && changed && window->close()) {
    // Deletion waits for the event loop, so the pointer is still set here; clearing it by hand
    // makes the next test create the replacement.
    window->deleteLater();
    window = nullptr;
  }
  if (!window) {
    // The current library is looked up as each page arrives, not when the window is made.
    window = new ScannerWindow([](const QByteArray& png) { handleScanData(VXLedraLibrary::currentLibrary(), png); });
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace qd
