/*
 * Runs a save dialog with the create form inside it and turns its result into a library package.
 * doCreateNewDocument builds the dialog, the state and the form, both owned by the dialog, and
 * shows it without waiting. When the dialog finishes, its handler passes the chosen URL and the
 * state to completeNewLibraryPanel, which writes the package and calls the opener.
 */
#include "library/new_library/new_library_panel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QStandardPaths>

#include "foundation/logger.h"
#include "library/new_library/create_library.h"
#include "library/new_library/library_create_view.h"
#include "library/new_library/state_create.h"
#include "uikit/localize.h"

namespace qd {

bool completeNewLibraryPanel(bool confirmed, const QUrl& url, const StateCreate& state, QWidget* alertParent,
                             const OpenLibraryUrl& open) {
  const LumoLogger& log = LumoLogger::log();
  log.info(QStringLiteral("#create Currency ") + state.currency());
  log.info(QStringLiteral("#create Tax rates ") + state.taxRatesDescription());
  if (!confirmed || url.isEmpty()) return false;
  // The optional carries an error text, so a value here means failure and open is not reached.
  if (std::optional<QString> error = createLibraryPackage(url, state.currency(), state.taxRates())) {
    QMessageBox::warning(alertParent, localize(QStringLiteral("Create a new library")), *error);
    return false;
  }
  // Calling an empty std::function would throw.
  if (open) open(url);
  return true;
}

QFileDialog* doCreateNewDocument(QWidget* parent, OpenLibraryUrl open) {
  // A window of its own, not a sheet of the library window; the form needs Qt's own dialog.
  auto* panel = new QFileDialog(parent);
  panel->setWindowModality(Qt::NonModal);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  const auto start = isDebugMode() ? QStandardPaths::DownloadLocation : QStandardPaths::DocumentsLocation;
  panel->setDirectory(QStandardPaths::writableLocation(start));
  panel->setNameFilter(localize(QStringLiteral("Quilldesk Library")) +
                       QStringLiteral(" (*.%1)").arg(kLibraryPackageSuffix));
  // A name typed without an extension gets this one.
  panel->setDefaultSuffix(kLibraryPackageSuffix);
  panel->selectFile(localize(QStringLiteral("Quilldesk Library")));

  auto* state = new StateCreate(QLocale(), panel);
  auto* form = new QyLibraryCreateView(state, panel);
  if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
    // rowCount() is the index of the first free row, so the form lands below the dialog's own
    // widgets and spans their columns.
    grid->addWidget(form, grid->rowCount(), 0, 1, grid->columnCount());
  }
  QObject::connect(panel, &QFileDialog::finished, panel, [panel, state, open](int result) {
    const QList<QUrl> urls = panel->selectedUrls();
    // value(0) gives an empty URL for an empty list, which completeNewLibraryPanel turns down. The
    // state is a child of the panel, so it is still alive here.
    completeNewLibraryPanel(result == QDialog::Accepted, urls.value(0), *state, panel->parentWidget(), open);
  });
  panel->show();
  return panel;
}

}  // namespace qd
