#include "library/migration/migration_prompt.h"

#include <QApplication>
#include <QDir>
#include <QEventLoopLocker>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QThreadPool>

#include "foundation/logger.h"
#include "library/library_sync_commands.h"
#include "library/migration/library_migration.h"
#include "library/new_library/create_library.h"
#include "uikit/localize.h"

namespace qd {

namespace {

// Keeps the application running from the question to the opening of the new library, also
// while no window is shown (the conversion runs without one); the last owner lets go.
using Keepalive = std::shared_ptr<QEventLoopLocker>;

QString packagePath(const QUrl& url) { return QDir::cleanPath(url.toLocalFile()); }

// Not waited for: the alert ends on its own, like the question.
void showFailure(const QString& message) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quilldesk"),
                              localize(QStringLiteral("The old library could not be migrated.")));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setInformativeText(message);
  box->open();
}

// Off the main thread: the destination is emptied into the trash (a failure shows when the
// conversion refuses a destination that is not empty), then the library is converted.
void convertInBackground(const QUrl& oldUrl, const QUrl& newUrl, Keepalive keepalive) {
  QThreadPool::globalInstance()->start([oldUrl, newUrl, keepalive] {
    if (QFileInfo::exists(newUrl.toLocalFile())) {
      // The trash lives below the data folder, which must exist for the move to reach it.
      QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
      QFile::moveToTrash(newUrl.toLocalFile());
    }
    const std::optional<QString> error = migrateLibraryToNG(oldUrl, newUrl);
    QMetaObject::invokeMethod(qApp, [newUrl, error, keepalive] {
      if (error) {
        showFailure(*error);
      } else {
        openLedraLibrary(newUrl, false);
      }
    }, Qt::QueuedConnection);
  });
}

QFileDialog* showDestinationPanel(const QUrl& oldUrl, Keepalive keepalive);
bool startMigration(bool confirmed, const QUrl& oldUrl, const QUrl& newUrl, Keepalive keepalive);

}  // namespace

QMessageBox* askToMigrateOldLibrary(const QUrl& url) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    LumoLogger::log().warn(QStringLiteral("#migration Old library not migrated, no one to ask: ") + url.toLocalFile());
    return nullptr;
  }
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Quilldesk"),
                              localize(QStringLiteral("Migrate old library?")));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setInformativeText(localize(QStringLiteral(
      "Found an old library, do you want to migrate it?\nIf you choose to migrate, you will have to choose a new "
      "location for the library.\n\nBe aware that the process may take some time and UI may freeze for some "
      "seconds.")));
  QPushButton* migrate =
      box->addButton(localize(QStringLiteral("Migrate and choose new location")), QMessageBox::AcceptRole);
  box->addButton(localize(QStringLiteral("Cancel")), QMessageBox::RejectRole);
  box->setDefaultButton(migrate);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, migrate, url, keepalive = std::make_shared<QEventLoopLocker>()] {
                     if (box->clickedButton() == migrate) showDestinationPanel(url, keepalive);
                   });
  box->open();
  return box;
}

QFileDialog* chooseMigrationDestination(const QUrl& oldUrl) {
  return showDestinationPanel(oldUrl, std::make_shared<QEventLoopLocker>());
}

bool completeMigrationPanel(bool confirmed, const QUrl& oldUrl, const QUrl& newUrl) {
  return startMigration(confirmed, oldUrl, newUrl, std::make_shared<QEventLoopLocker>());
}

namespace {

QFileDialog* showDestinationPanel(const QUrl& oldUrl, Keepalive keepalive) {
  const QFileInfo old(packagePath(oldUrl));
  auto* panel = new QFileDialog(nullptr);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setDirectory(old.absolutePath());
  panel->setNameFilter(localize(QStringLiteral("Quilldesk Library")) +
                       QStringLiteral(" (*.%1)").arg(kLibraryPackageSuffix));
  panel->setDefaultSuffix(kLibraryPackageSuffix);
  panel->selectFile(old.completeBaseName());
  QObject::connect(panel, &QFileDialog::finished, panel, [panel, oldUrl, keepalive](int result) {
    startMigration(result == QDialog::Accepted, oldUrl, panel->selectedUrls().value(0), keepalive);
  });
  panel->show();
  return panel;
}

bool startMigration(bool confirmed, const QUrl& oldUrl, const QUrl& newUrl, Keepalive keepalive) {
  if (!confirmed || newUrl.isEmpty()) return false;
  // The old package must stay in place while it is read: a destination that is it, lies in
  // it or holds it would be moved to the trash with it.
  if (std::optional<QString> problem = migrationDestinationProblem(oldUrl, newUrl)) {
    showFailure(*problem);
    return false;
  }
  LumoLogger::log().info(
      QStringLiteral("#migration Converting %1 into %2").arg(packagePath(oldUrl), packagePath(newUrl)));
  convertInBackground(oldUrl, newUrl, std::move(keepalive));
  return true;
}

}  // namespace
}  // namespace qd
