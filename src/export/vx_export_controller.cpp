/*
 * Fills the export form from stored values, writes the user's edits back and hands one answer to
 * the caller of beginSheet. Switches and columns go to the library's LocalSchema record and are
 * saved through the library's context, while the PDF mode goes to the user defaults. Start, Cancel
 * and a rejected dialog all end in endSheet, which uses up done_, so beginSheet has to supply a
 * new callback for each showing.
 */
#include "export/vx_export_controller.h"

#include "export/export_switches.h"
#include "library/vx_ledra_library.h"
#include "model/local_schema.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "ui_vx_export_controller.h"
#include "uikit/form_loading.h"

#include <QDesktopServices>
#include <QUrl>

namespace qd {

namespace {

const QString kDefaultHelpUrl = QStringLiteral("https://quilldesk.org/help/export");

}  // namespace

// The library is set first because local(), used for the columns and the switches, reads it. The
// form object lives only in this constructor; later code reaches the widgets through dialog_.
VXExportController::VXExportController(const std::shared_ptr<VXLedraLibrary>& library, QObject* parent)
    : VXWindowController(parent), colConfigController_(std::make_unique<VXColumnsConfigViewController>()) {
  setLibrary(library);
  dialog_ = new QDialog;
  Ui::VXExportController form;
  form.setupUi(dialog_);
  finishFormLoad(dialog_);
  form.columnsBoxLayout->addWidget(colConfigController_->view());
  colConfigController_->setDelegate(this);
  const std::shared_ptr<LocalSchema> record = local();
  colConfigController_->setColumns(record ? record->qyExportColumns() : std::nullopt);
  bindSwitches();

  connect(form.startButton, &QPushButton::clicked, this, &VXExportController::doStartExport);
  connect(form.cancelButton, &QPushButton::clicked, this, &VXExportController::doCancel);
  connect(form.helpButton, &QPushButton::clicked, this, &VXExportController::doHelp);
  // Escape and the close box reject the dialog without a click on Cancel. An empty done_ means the
  // answer was already given, so nothing is stored or reported twice.
  connect(dialog_, &QDialog::rejected, this, [this] { if (done_) doCancel(); });
  // canExportChanged reports changes only, so the starting state is set by hand.
  form.startButton->setEnabled(canExport());
  connect(this, &VXExportController::canExportChanged, form.startButton, &QPushButton::setEnabled);

  // 1 one joined file; any other value one file per document.
  const bool single = UserDefaults::standard().intValue(kExportPDFModeKey, 0) == 1;
  (single ? form.pdfModeSingle : form.pdfModePerDocument)->setChecked(true);
  // Connected after setChecked, so opening the window writes nothing. Watching one button is
  // enough: on stores 1, off stores 0.
  connect(form.pdfModeSingle, &QRadioButton::toggled, this,
          [](bool on) { UserDefaults::standard().setValue(kExportPDFModeKey, Value(int64_t{on ? 1 : 0})); });
}

VXExportController::~VXExportController() {
  // The column table goes before the window that shows it.
  colConfigController_.reset();
  // beginSheet may have given the dialog a parent that deleted it already; the QPointer is then
  // null and the delete does nothing.
  delete dialog_;
}

std::shared_ptr<LocalSchema> VXExportController::local() const {
  const std::shared_ptr<VXLedraLibrary> owner = library();
  return owner ? owner->settingsLocal() : nullptr;
}

bool VXExportController::canExport() const {
  const std::shared_ptr<LocalSchema> record = local();
  if (!record) return false;
  for (const QString& key : kExportOutputSwitches)
    if (record->flag(key)) return true;
  return false;
}

// Each switch key is also the object name of its check box; a key without a box is skipped. The
// box is set before it is connected, so loading does not save.
void VXExportController::bindSwitches() {
  const std::shared_ptr<LocalSchema> record = local();
  for (const QString& key : kExportSwitches) {
    auto* box = dialog_->findChild<QCheckBox*>(key);
    if (!box) continue;
    box->setChecked(record && record->flag(key));
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { setSwitch(key, on); });
  }
}

// Compares canExport() before and after the change, so the signal goes out only when the answer
// flips. Turning off the last output switch gives could true, then false, and emits false.
void VXExportController::setSwitch(const QString& key, bool on) {
  const std::shared_ptr<LocalSchema> record = local();
  const std::shared_ptr<VXLedraLibrary> owner = library();
  if (!record || !owner || !owner->moc()) return;
  const bool could = canExport();
  record->setValue(key, on);
  qySaveAndHandleError(*owner->moc());
  if (canExport() != could) Q_EMIT canExportChanged(!could);
}

// Returns at once; the answer comes through done. setParent hides a widget, so open() has to come
// last.
void VXExportController::beginSheet(QWidget* parent, std::function<void(int response)> done) {
  done_ = std::move(done);
  dialog_->setParent(parent ? parent->window() : nullptr, Qt::Dialog);
  dialog_->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  dialog_->open();
}

void VXExportController::update() {
  const std::shared_ptr<LocalSchema> record = local();
  const std::shared_ptr<VXLedraLibrary> owner = library();
  if (!record || !owner || !owner->moc()) return;
  record->setQyExportColumns(Value(colConfigController_->columns()));
  qySaveAndHandleError(*owner->moc());
}

// The passed columns are ignored, as update() reads the whole configuration from the table.
void VXExportController::didChangeColConfig(const ValueArray&) { update(); }

// The columns are stored first because endSheet runs the callback, which may already start work
// that reads them.
void VXExportController::doStartExport() {
  update();
  endSheet(1);
}

void VXExportController::doCancel() {
  update();
  endSheet(0);
}

// done_ is emptied before the call, so the callback may call beginSheet again without its new
// callback being lost. The window is hidden first, leaving room for a dialog the callback opens.
void VXExportController::endSheet(int response) {
  std::function<void(int)> done = std::exchange(done_, nullptr);
  dialog_->hide();
  if (done) done(response);
}

void VXExportController::doHelp() {
  QDesktopServices::openUrl(QUrl(UserDefaults::standard().stringValue(kExportHelpUrlKey, kDefaultHelpUrl)));
}

}  // namespace qd
