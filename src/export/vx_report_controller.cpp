/*
 * Builds the report window, turns its settings and columns into a preview, and prints or saves
 * that same PrintDocument. Edits pass through update(), which stores them and calls render(); the
 * two attachment switches only change settings_ until the next update. Without attachments the
 * print document does the output itself. With them the report is first written to a temporary
 * file, and a queued operation then returns to the main thread, where attachAndFinish joins the
 * PDFs and saves or prints the result.
 */
#include "export/vx_report_controller.h"

#include "export/printkit/print_document_view.h"
#include "foundation/logger.h"
#include "library/vx_ledra_library.h"
#include "platform/kit/block_operation.h"
#include "platform/kit/private_temp_folder.h"
#include "platform/kit/serial_queue.h"
#include "ui_vx_report_controller.h"
#include "uikit/localize.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QVBoxLayout>

#include <exception>

namespace qd {

VXReportController::VXReportController(QObject* parent) : QObject(parent), baseFont_(reportBaseFont()) {
  savePanel = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, localize(QStringLiteral("Save Report")), localize(QStringLiteral("Ledra.pdf")),
                                        QStringLiteral("PDF (*.pdf)"));
  };
  // open() returns at once, so the caller goes on while the message is showing; the box deletes
  // itself when closed.
  showError = [this](const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, localize(QStringLiteral("Report")), message, QMessageBox::Ok, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
}

// The print document goes before the window whose scroll area shows its pages.
VXReportController::~VXReportController() {
  LumoLogger::log().log(QStringLiteral("Close VXReportController"), 32);
  printDocument_.reset();
  delete window_;
}

// Only a weak reference is kept, so other methods lock it and cope with a library that is gone.
// Without a device record settings_ stays as it was.
void VXReportController::setLibrary(const std::shared_ptr<VXLedraLibrary>& library) {
  library_ = library;
  if (!library) return;
  if (std::shared_ptr<LocalSchema> local = library->settingsLocal()) settings_ = ReportSettings::load(*local);
}

// Built on first call, then reused. If a parent window deleted the dialog, window_ is null again
// and the next call builds a new one.
QDialog* VXReportController::window() {
  if (window_) return window_;
  window_ = new QDialog;
  ui_ = std::make_unique<Ui::VXReportController>();
  ui_->setupUi(window_);
  colConfig_ = new VXColumnsConfigViewController(this);
  auto* host = new QVBoxLayout(ui_->columnsHost);
  host->setContentsMargins(0, 0, 0, 0);
  host->addWidget(colConfig_->view());
  colConfig_->setDelegate(this);
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  std::shared_ptr<LocalSchema> local = library ? library->settingsLocal() : nullptr;
  colConfig_->setColumns(local ? local->qyReportColumns() : std::nullopt);
  // The widgets get their stored values before they are connected; otherwise filling the form
  // would save and render once per value.
  ui_->titleField->setText(settings_.title);
  ui_->sumBox->setChecked(settings_.sum);
  ui_->signBox->setChecked(settings_.sign);
  ui_->landscapeBox->setChecked(settings_.landscape);
  ui_->attachBox->setChecked(settings_.attach);
  ui_->attachFormattedBox->setChecked(settings_.attachFormatted);
  // The title is taken when editing ends, not at each key, so typing does not render the report
  // again and again.
  connect(ui_->titleField, &QLineEdit::editingFinished, this, [this] { setTitleString(ui_->titleField->text()); });
  connect(ui_->sumBox, &QCheckBox::toggled, this, &VXReportController::setShowSum);
  connect(ui_->signBox, &QCheckBox::toggled, this, &VXReportController::setShowSign);
  connect(ui_->landscapeBox, &QCheckBox::toggled, this, &VXReportController::setShowLandscape);
  connect(ui_->attachBox, &QCheckBox::toggled, this, &VXReportController::setAttach);
  connect(ui_->attachFormattedBox, &QCheckBox::toggled, this, &VXReportController::setAttachFormatted);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &VXReportController::doCancel);
  connect(ui_->saveButton, &QPushButton::clicked, this, &VXReportController::doSaveDocument);
  connect(ui_->printButton, &QPushButton::clicked, this, &VXReportController::doPrintReport);
  return window_;
}

// Before window() has been called the documents are only kept, since render() needs the column
// table.
void VXReportController::setDocuments(ExportDocuments documents) {
  documents_ = std::move(documents);
  render();
}

void VXReportController::showAsSheet(QWidget* parent) {
  QDialog* sheet = window();
  // Reparenting hides a widget and resets its window flags, so it is done only when the parent
  // changes, and before show().
  if (parent && sheet->parentWidget() != parent) sheet->setParent(parent, Qt::Sheet);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->show();
}

void VXReportController::setTitleString(const QString& title) {
  settings_.title = title;
  update();
}

void VXReportController::setShowSum(bool on) {
  settings_.sum = on;
  update();
}

void VXReportController::setShowSign(bool on) {
  settings_.sign = on;
  update();
}

void VXReportController::setShowLandscape(bool on) {
  settings_.landscape = on;
  update();
}

// Stores all of settings_ together with the table's columns, which also picks up attachment
// switches changed since the last update.
void VXReportController::update() {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  if (library && colConfig_) {
    if (std::shared_ptr<LocalSchema> local = library->settingsLocal()) {
      settings_.store(*local, colConfig_->columns());
      library->saveDocument();
    }
  }
  render();
}

// The new document replaces printDocument_ only after its section is made and its pages are in the
// scroll area. An exception before that leaves the old document in place, for the preview as well
// as for printing.
void VXReportController::render() {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  if (!library || !colConfig_) return;
  try {
    auto document = std::make_unique<PrintDocument>(this);
    document->setSections({makeReportSection(documents_, ExportLibrary::of(*library), colConfig_->columns(), settings_,
                                             PrintPaper::defaultPaper(), baseFont_)});
    connect(document.get(), &PrintDocument::operationFailed, this, [this](const QString& message) { showError(message); });
    document->addToScrollView(ui_->scrollArea);
    printDocument_ = std::move(document);
  } catch (const std::exception& exception) {
    // The preview stays as it was.
    LumoLogger::log().warn(QStringLiteral("Issue while rendering: %1").arg(QString::fromUtf8(exception.what())));
  }
}

void VXReportController::doPrintReport() { doPDFToPath(std::nullopt, true); }

void VXReportController::doSaveDocument() {
  saveDocumentAs();
  endSheet(kSaved);
}

void VXReportController::saveDocumentAs() {
  const QString path = savePanel(window_);
  if (path.isEmpty()) return;
  // The old item is kept in the trash; when that fails the write replaces it all the same.
  if (QFileInfo::exists(path)) QFile::moveToTrash(path);
  doPDFToPath(path, false);
}

// path may be empty only when print is true, because the direct save dereferences it.
void VXReportController::doPDFToPath(const std::optional<QString>& path, bool print) {
  if (!printDocument_) return;
  // Leaving the title field can run setTitleString and so render(), which replaces printDocument_.
  // The focus therefore moves before the document is used below.
  if (window_) window_->setFocus();  // ends editing in the title field
  if (!settings_.attach) {
    if (print) {
      printDocument_->printDocument();
      endSheet(kPrinted);
    } else {
      printDocument_->writeToFile(*path);
    }
    return;
  }
  // Saving joins into the chosen path; printing has none and joins into a temporary file, which
  // attachAndFinish removes.
  const QString target = path.value_or(privateTempFolderFileNameWithSuffix(QStringLiteral("pdf")));
  const QString reportFile = privateTempFolderFileNameWithSuffix(QStringLiteral("pdf"));
  printDocument_->writeToFile(reportFile);
  // The controller may be gone when the operation runs, so it is held by QPointer. Documents and
  // switches are copied, so changes in the window do not affect a job under way.
  QPointer<VXReportController> self(this);
  const bool stamped = settings_.attachFormatted;
  ExportDocuments documents = documents_;
  printDocument_->addOperation(std::make_shared<BlockOperation>([self, reportFile, target, documents, stamped, print] {
    // Stamping draws with Qt's painter: on the main thread, as the rest of the interface.
    runOnMainAndWait([&] {
      // Tested on the main thread, where the controller also lives, so it cannot vanish between
      // the test and the call. Capturing by reference works because the operation waits for the
      // block to finish.
      if (self) self->attachAndFinish(reportFile, target, documents, stamped, print);
    });
  }));
}

void VXReportController::attachAndFinish(const QString& reportFile, const QString& target, ExportDocuments documents,
                                         bool stamped, bool print) {
  std::shared_ptr<VXLedraLibrary> library = library_.lock();
  std::shared_ptr<SettingsSchema> shared = library ? library->settingsSynced() : nullptr;
  const QSizeF paper = PrintPaper::defaultPaper().size();
  // Without a report file nothing is joined and failure stays empty, which is why printing below
  // also requires that target exists.
  const std::optional<QString> failure =
      QFileInfo::exists(reportFile) ? joinReportAttachments(reportFile, target, documents, stamped, shared.get(), paper)
                                    : std::optional<QString>();
  // The temporary report is removed whether or not the join succeeded.
  QFile::remove(reportFile);
  if (printDocument_ && printDocument_->busyWindow()) printDocument_->busyWindow()->hide();
  if (failure) {
    showError(localize(QStringLiteral("The documents could not be attached: %1")).arg(*failure));
  } else if (print && QFileInfo::exists(target)) {
    printJoinedFile(target);
  }
  // A printed target is the temporary file, no longer needed once printJoinedFile has returned. A
  // saved one belongs to the user and stays.
  if (print) QFile::remove(target);
  // Sent after a failure too, so it marks the end of the job and not its success.
  Q_EMIT attachmentsDone();
}

// A PDF file goes to the print system as it is; into a PDF file it is copied.
void VXReportController::printJoinedFile(const QString& path) {
  QPrinter printer;
  printer.setDocName(localize(QStringLiteral("Ledra Report")));
  if (!PrintDocument::askToPrint(printer)) return;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    // QFile::copy does not overwrite, so an existing file has to go first.
    QFile::remove(printer.outputFileName());
    if (!QFile::copy(path, printer.outputFileName()))
      showError(localize(QStringLiteral("The report could not be printed to %1")).arg(printer.outputFileName()));
    return;
  }
  QProcess lp;
  // The arguments go to lp as a list without a shell, so spaces in the printer name or path need
  // no quoting.
  lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), printer.printerName(), QStringLiteral("-n"),
                                  QString::number(printer.copyCount()), QStringLiteral("-t"),
                                  localize(QStringLiteral("Ledra Report")), path});
  // Blocks for up to 60 seconds. A program that does not start, a timeout and a nonzero exit code
  // all count as failure; the message carries what lp wrote to its error output.
  if (!lp.waitForFinished(60000) || lp.exitCode() != 0)
    showError(localize(QStringLiteral("The report could not be printed: %1"))
                  .arg(QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
}

void VXReportController::endSheet(int code) {
  if (window_) window_->hide();
  Q_EMIT sheetEnded(code);
}

}  // namespace qd
