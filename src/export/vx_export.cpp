/*
 * Connects a library to the batch export and to the export of documents as one PDF. The
 * interactive path is a chain of callbacks: the options sheet, then the file dialog, then the
 * batch run, then an alert if it failed. The library is looked up again at each stage, because it
 * may be gone by the time the user answers. The overload that takes a target path, and
 * exportPDFForPositions, do their work without a dialog.
 */
#include "export/vx_export.h"

#include "app/global/default_paper.h"
#include "export/document_pdfs.h"
#include "foundation/logger.h"
#include "import/commands/scripting_commands.h"
#include "library/vx_ledra_library.h"
#include "library/vx_ledra_library_base.h"
#include "library/window/library_window_app.h"
#include "platform/kit/private_temp_folder.h"
#include "platform/store/context_operations.h"
#include "uikit/localize.h"

#include <QMessageBox>

namespace qd {

namespace {

// The box is opened without blocking and deletes itself on closing, hence the heap allocation.
// Without a window it is modal to the whole application.
void showAlert(QWidget* window, const QString& message, const QString& information) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quilldesk"), message, QMessageBox::Ok, window);
  box->setInformativeText(information);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  box->open();
}

}  // namespace

VXExport::VXExport() : alertHandler_(showAlert) {}

VXExport::~VXExport() { setLibrary(nullptr); }

void VXExport::registerWithLibraries() {
  // The static initializer runs once per process, so repeated calls do not register the factory a
  // second time.
  static const bool registered = [] {
    VXLedraLibraryBase::registerModuleFactory([] { return std::make_shared<VXExport>(); });
    setLibraryExportCommand([](const std::shared_ptr<VXLedraLibrary>& library, QWidget* window) {
      if (!library) return;
      if (std::shared_ptr<VXExport> module = of(*library)) module->exportForPositions(exportableDocuments(*library), window);
    });
    return true;
  }();
  (void)registered;
}

std::shared_ptr<VXExport> VXExport::of(const VXLedraLibrary& library) {
  for (const std::shared_ptr<VXLedraUtil>& module : library.modules())
    if (auto exporter = std::dynamic_pointer_cast<VXExport>(module)) return exporter;
  return nullptr;
}

// A failed fetch gives an empty list, the same as a library without matching documents, so callers
// cannot tell the two apart. Records of another type are left out.
ExportDocuments VXExport::exportableDocuments(VXLedraLibrary& library) {
  ExportDocuments documents;
  if (!library.moc()) return documents;
  const std::vector<RecordPtr> records =
      qyFetchReadingAll(*library.moc(), DocumentSchema::kEntityName,
              Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE)")))
          .value_or(std::vector<RecordPtr>{});
  for (const RecordPtr& record : records)
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(std::move(document));
  sortForFileExport(documents);
  return documents;
}

// Built on first use and kept for later exports until removeObservers drops it. Null when there is
// no library.
VXExportController* VXExport::exportController() {
  if (!exportController_) {
    const std::shared_ptr<VXLedraLibrary> owner = library();
    if (!owner) return nullptr;
    exportController_ = std::make_unique<VXExportController>(owner);
  }
  return exportController_.get();
}

// Returns before anything is exported. finished is called after a batch run, successful or not,
// but not when the user cancels or the library is missing.
void VXExport::exportForPositions(const ExportDocuments& documents, QWidget* window,
                                  std::function<void(const BatchExportResult&)> finished) {
  VXExportController* controller = exportController();
  if (!controller) return;
  // The window may close while the sheet or the file dialog is up; the QPointer then turns null
  // instead of dangling.
  QPointer<QWidget> parent(window);
  controller->beginSheet(window, [this, documents, parent, finished](int response) {
    if (response != 1) return;
    const std::shared_ptr<VXLedraLibrary> owner = library();
    if (!owner) return;
    // Asked after the sheet is confirmed, so the choice in force at that moment decides between
    // archive and plain export.
    const bool zip = exportsAsZip(*owner);
    selectFileForWindow(parent, zip, [this, documents, parent, zip, finished](const QString& path) {
      const BatchExportResult result = exportForPositions(documents, path, zip);
      // The default alert does not block, so finished can run while the box is still on screen.
      if (!result.ok()) alert(parent, result);
      if (finished) finished(result);
    });
  });
}

QFileDialog* VXExport::selectFileForWindow(QWidget* window, bool zip, std::function<void(const QString& path)> chosen) {
  // One file dialog at a time: a new request discards the one before it.
  delete fileDialog_;
  auto* dialog = new QFileDialog(window ? window->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  if (zip) {
    dialog->setNameFilter(localize(QStringLiteral("ZIP archive (*.zip)")));
    // A name typed without a suffix gets one, so "May" is saved as "May.zip".
    dialog->setDefaultSuffix(QStringLiteral("zip"));
  }
  dialog->selectFile(zip ? kExportProposedName + QStringLiteral(".zip") : kExportProposedName);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  // The dialog is also the context object, so the connection ends with it and chosen is not called
  // afterwards.
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) {
    if (!path.isEmpty()) chosen(path);
  });
  fileDialog_ = dialog;
  dialog->open();
  return dialog;
}

BatchExportResult VXExport::exportForPositions(const ExportDocuments& documents, const QString& target, bool zip) {
  const std::shared_ptr<VXLedraLibrary> owner = library();
  BatchExportResult none;
  if (!owner) {
    // A missing library is reported as an error in the result, so callers handle it like a failed
    // export.
    none.errors.append(QStringLiteral("No library is open"));
    return none;
  }
  LumoLogger::log().info(QStringLiteral("#export %1 documents to %2").arg(documents.size()).arg(target));
  return BatchExport::run(documents, target, zip, BatchExportOptions::ofLibrary(*owner));
}

// Writes stamped copies when formatted, else joins the stored files. It returns the path written,
// which is a new temporary file if no target is given, or nothing after logging the error. Without
// a library the copies are stamped with no shared settings.
std::optional<QString> VXExport::exportPDFForPositions(const ExportDocuments& documents,
                                                      const std::optional<QString>& target, bool formatted,
                                                      bool duplex) {
  const std::shared_ptr<VXLedraLibrary> owner = library();
  const QString path = target.value_or(privateTempFolderFileNameWithSuffix(QStringLiteral(".pdf")));
  const PdfExportResult written =
      formatted ? writeStampedPdf(path, stampSources(documents, owner ? owner->settingsSynced().get() : nullptr),
                                  stampOptions(defaultPaperSize().size(), duplex, true))
                : writeJoinedPDF(path, storedPdfPaths(documents), duplex);
  if (written.error) {
    LumoLogger::log().log(QStringLiteral("#export PDF of %1 documents not written: %2").arg(documents.size()).arg(*written.error),
                          kLogWarning);
    return std::nullopt;
  }
  return path;
}

void VXExport::alert(QWidget* window, const BatchExportResult& result) {
  // Needs at least one error, as first() must not be called on an empty list. Errors A, B and C
  // show A as the message and B and C on separate lines below it. An empty handler keeps the alert
  // silent.
  if (alertHandler_) alertHandler_(window, result.errors.first(), result.errors.mid(1).join(QLatin1Char('\n')));
}

void VXExport::removeObservers() {
  // The dialog and the sheet hold callbacks that capture this module, so neither may outlive it.
  delete fileDialog_;
  exportController_.reset();
}

}  // namespace qd
