/*
 * Shows the scanner list and the chosen device's pane, and runs scans whose pages go to the
 * handler as PNG. Listing and scanning happen on worker threads that touch no widget; they post
 * their results to the main thread, where a weak reference to alive_ tells whether the window
 * still exists. job_ marks a running scan: scan() sets it, and finishScan() or closeEvent() clears
 * it after joining the worker, which uses the job through a raw pointer.
 */
#include "import/scanner/scanner_window.h"

#include "foundation/logger.h"
#include "import/scanner/scan_hand_off.h"
#include "platform/kit/serial_queue.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <sane/saneopts.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

namespace qd {

namespace {

constexpr int kDefaultResolution = 300;
constexpr int kRefreshMs = 5000;

}  // namespace

void registerScannerDefaults() {
  UserDefaults& defaults = UserDefaults::standard();
  // Guarded so that a resolution the user changed survives later windows. The camera keys below
  // lie outside the guard and are written again by each call.
  if (!defaults.contains(QStringLiteral("ScannerSetup3"))) {
    defaults.setValue(QStringLiteral("ScannerSetup3"), true);
    defaults.setValue(QStringLiteral("IK_DocumentKind_0"), 0);
    defaults.setValue(QStringLiteral("IK_DetectSeparateItemsScanMode"), 0);
    defaults.setValue(QStringLiteral("IK_ScanBitDepth"), 8);
    defaults.setValue(QStringLiteral("IK_ScanResolution"), kDefaultResolution);
    defaults.setValue(QStringLiteral("IK_UseCustomScanSize"), 0);
    defaults.setValue(QStringLiteral("IK_ScannerDocumentType"), 1);
  }
  defaults.setValue(QStringLiteral("IK_Camera_selectedPathType"), 2);
  defaults.setValue(QStringLiteral("IK_Camera_preferPostPocessingApp"), 0);
  defaults.setValue(QStringLiteral("IK_Camera_selectedTag"), 1000);
}

ScannerWindow::ScannerWindow(PageHandler handler, QWidget* parent)
    : QWidget(parent, Qt::Window), handler_(std::move(handler)) {
  registerScannerDefaults();
  setWindowTitle(localize(QStringLiteral("Scanner")));
  setObjectName(QStringLiteral("ScannerWindow"));
  devices_ = new QListWidget;
  devices_->setObjectName(QStringLiteral("devices"));
  panes_ = new QStackedWidget;
  auto* defaultPane = new QLabel(localize(QStringLiteral("Choose a scanner from the list.")));
  defaultPane->setAlignment(Qt::AlignCenter);
  panes_->addWidget(defaultPane);

  auto* scannerPane = new QWidget;
  auto* form = new QFormLayout;
  source_ = new QComboBox;
  mode_ = new QComboBox;
  resolution_ = new QComboBox;
  source_->setObjectName(QStringLiteral("source"));
  mode_->setObjectName(QStringLiteral("mode"));
  resolution_->setObjectName(QStringLiteral("resolution"));
  form->addRow(localize(QStringLiteral("Source:")), source_);
  form->addRow(localize(QStringLiteral("Mode:")), mode_);
  form->addRow(localize(QStringLiteral("Resolution:")), resolution_);
  scanButton_ = new QPushButton(localize(QStringLiteral("Scan")));
  cancelButton_ = new QPushButton(localize(QStringLiteral("Cancel")));
  scanButton_->setObjectName(QStringLiteral("scan"));
  cancelButton_->setObjectName(QStringLiteral("cancel"));
  cancelButton_->setEnabled(false);
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  buttons->addWidget(scanButton_);
  auto* scannerLayout = new QVBoxLayout(scannerPane);
  scannerLayout->addLayout(form);
  scannerLayout->addWidget(status_);
  scannerLayout->addStretch();
  scannerLayout->addLayout(buttons);
  panes_->addWidget(scannerPane);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(devices_, 1);
  layout->addWidget(panes_, 2);
  resize(640, 360);

  refreshTimer_ = new QTimer(this);
  connect(refreshTimer_, &QTimer::timeout, this, &ScannerWindow::refreshDevices);
  // The item is null when the list loses its current row without a successor, for instance when
  // the last scanner disappears.
  connect(devices_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item) selectDevice(item->data(Qt::UserRole).toString());
  });
  connect(scanButton_, &QPushButton::clicked, this, &ScannerWindow::scan);
  connect(cancelButton_, &QPushButton::clicked, this, &ScannerWindow::cancel);
  // The default question, which setBusyQuestion() can replace, for example where no dialog may
  // open.
  busyQuestion_ = [this] {
    QMessageBox box(QMessageBox::Question, localize(QStringLiteral("Scanner busy")),
                    localize(QStringLiteral("Interrupt the current scanner task and close window?")),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    return box.exec() == QMessageBox::Ok;
  };
}

// The worker must be joined here: destroying a joinable std::thread ends the program, and the
// worker still uses job_. Cancelling first keeps the join short. Pages already posted find alive_
// expired and are dropped.
ScannerWindow::~ScannerWindow() {
  if (job_) job_->cancel();
  if (worker_.joinable()) worker_.join();
}

void ScannerWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshDevices();
  refreshTimer_->start(kRefreshMs);
}

void ScannerWindow::hideEvent(QHideEvent* event) {
  refreshTimer_->stop();
  QWidget::hideEvent(event);
}

void ScannerWindow::refreshDevices() {
  // The thread is detached and may outlast the window, so it uses this only inside the posted
  // call, after the check. Window and check share the main thread, so the window cannot vanish
  // between the two.
  std::weak_ptr<int> alive = alive_;
  std::thread([this, alive] {
    std::vector<ScannerInfo> devices = listScanners();
    postToMain([this, alive, devices = std::move(devices)] {
      if (!alive.expired()) showDevices(devices);
    });
  }).detach();
}

void ScannerWindow::showDevices(const std::vector<ScannerInfo>& devices) {
  QStringList names;
  for (const ScannerInfo& device : devices) names.append(device.name);
  // Goes from the last row up, so a removal shifts only rows already looked at. Rows that stay are
  // kept rather than rebuilt, which preserves the selection; removing the current row can make
  // another one current and so run selectDevice() from here.
  for (int row = devices_->count() - 1; row >= 0; --row)
    if (!names.contains(devices_->item(row)->data(Qt::UserRole).toString())) delete devices_->takeItem(row);
  for (const ScannerInfo& device : devices) {
    bool listed = false;
    for (int row = 0; row < devices_->count(); ++row)
      listed = listed || devices_->item(row)->data(Qt::UserRole).toString() == device.name;
    if (listed) continue;
    auto* item = new QListWidgetItem(QStringLiteral("%1 %2\n%3").arg(device.vendor, device.model, device.name));
    item->setData(Qt::UserRole, device.name);
    devices_->addItem(item);
  }
  // A device that disappears during its scan keeps its pane until a refresh after the scan has
  // ended.
  if (!device_.isEmpty() && !names.contains(device_) && !busy()) {
    device_.clear();
    panes_->setCurrentIndex(0);
  }
  Q_EMIT devicesChanged();
}

void ScannerWindow::selectDevice(const QString& name) {
  // During a scan the pane stays with the device being scanned, even if another row is clicked.
  if (busy() || name == device_) return;
  LumoLogger::log().info(QStringLiteral("selected device: %1").arg(name));
  showScannerPane(name);
}

void ScannerWindow::showScannerPane(const QString& name) {
  ScanError error;
  // Opened only to read its options; the handle is released on return, before scan() has the job
  // open the device again.
  std::unique_ptr<ScannerDevice> device = ScannerDevice::open(name, &error);
  if (!device) {
    panes_->setCurrentIndex(0);
    LumoLogger::log().warn(error.message);
    return;
  }
  device_ = name;
  const auto fill = [](QComboBox* box, const QStringList& items, const QString& current) {
    box->clear();
    box->addItems(items);
    box->setCurrentText(current);
  };
  fill(source_, device->optionChoices(QStringLiteral(SANE_NAME_SCAN_SOURCE)),
       device->optionValue(QStringLiteral(SANE_NAME_SCAN_SOURCE)));
  fill(mode_, device->optionChoices(QStringLiteral(SANE_NAME_SCAN_MODE)),
       device->optionValue(QStringLiteral(SANE_NAME_SCAN_MODE)));
  QStringList resolutions;
  for (const int dpi : device->resolutions()) resolutions.append(QString::number(dpi));
  // The stored resolution is used only if the device offers it: with 300 stored and 75, 150 and
  // 600 offered, the pane shows 75. With none offered the box stays empty, scan() reads 0 and the
  // job leaves the resolution alone.
  const int preferred = int(UserDefaults::standard().intValue(QStringLiteral("IK_ScanResolution"), kDefaultResolution));
  fill(resolution_, resolutions,
       resolutions.contains(QString::number(preferred)) ? QString::number(preferred) : resolutions.value(0));
  status_->clear();
  panes_->setCurrentIndex(1);
}

void ScannerWindow::scan() {
  if (busy() || device_.isEmpty()) return;
  // Assigning to a std::thread that is still joinable would end the program.
  if (worker_.joinable()) worker_.join();
  ScanSettings settings;
  settings.device = device_;
  settings.resolution = resolution_->currentText().toInt();
  // Mode and source carry the device's own wording, so they travel as plain options and not in
  // settings.source, which the job matches against "adf" or flatbed. Options are applied in order,
  // so the extra ones come last and can override the pane.
  if (!mode_->currentText().isEmpty()) settings.options.append({QStringLiteral(SANE_NAME_SCAN_MODE), mode_->currentText()});
  if (!source_->currentText().isEmpty())
    settings.options.append({QStringLiteral(SANE_NAME_SCAN_SOURCE), source_->currentText()});
  settings.options += extraOptions_;
  job_ = std::make_unique<ScanJob>(settings);
  scanButton_->setEnabled(false);
  cancelButton_->setEnabled(true);
  status_->setText(localize(QStringLiteral("Scanning…")));
  std::weak_ptr<int> alive = alive_;
  ScanJob* job = job_.get();
  worker_ = std::thread([this, alive, job] {
    // Pages are posted without waiting for the main thread, so joining the worker there does not
    // block on them. They arrive before finishScan(), which is posted after the last one.
    std::optional<ScanError> error = job->run([this, alive](QImage page) {
      postToMain([this, alive, page = std::move(page)] {
        if (!alive.expired()) handleScanData(page);
      });
    });
    postToMain([this, alive, error] {
      if (!alive.expired()) finishScan(error);
    });
  });
}

void ScannerWindow::cancel() {
  if (job_) job_->cancel();
}

void ScannerWindow::handleScanData(QImage page) {
  // Counted before the conversion, so a page that gives no PNG still counts; the count runs on
  // across scans.
  ++pageCount_;
  QByteArray png = pageAsPng(page);
  if (png.isEmpty()) return;
  if (UserDefaults::standard().boolValue(kScannerShowFileType)) {
    // File mode: the page goes through a file, as a scan saved to disk would.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("quilldesk-scan-XXXXXX.png")));
    // The file is removed by hand below, on both the failed and the successful path.
    file.setAutoRemove(false);
    if (!file.open() || file.write(png) != png.size()) {
      LumoLogger::log().warn(QStringLiteral("The scanned page could not be written to %1").arg(file.fileName()));
    } else {
      // Closed first so that the bytes are flushed before they are read back. If the file cannot
      // be written or reopened, png still holds the page from memory and that is handed on.
      file.close();
      QFile written(file.fileName());
      if (written.open(QIODevice::ReadOnly)) png = written.readAll();
    }
    QFile::remove(file.fileName());
  }
  if (handler_) handler_(png);
}

void ScannerWindow::finishScan(const std::optional<ScanError>& error) {
  // The worker posted this call as its last step, so the join is brief. It must precede the reset,
  // because the worker holds a raw pointer to the job.
  if (worker_.joinable()) worker_.join();
  job_.reset();
  scanButton_->setEnabled(true);
  cancelButton_->setEnabled(false);
  status_->setText(error ? error->message : QString());
  if (error) LumoLogger::log().warn(QStringLiteral("Scanner error: %1").arg(error->message));
  Q_EMIT scanFinished(error ? error->message : QString());
}

void ScannerWindow::closeEvent(QCloseEvent* event) {
  if (busy()) {
    // With no question set, a running scan simply keeps the window open.
    if (!busyQuestion_ || !busyQuestion_()) {
      event->ignore();
      return;
    }
    // The question box runs an event loop of its own, so the scan may have finished before it was
    // answered; cancel() and the join both cope with a job and worker already gone.
    cancel();
    if (worker_.joinable()) worker_.join();
    // Cleared here without waiting for the posted finishScan(), so busy() is false and the buttons
    // are ready if the window is shown again.
    job_.reset();
    scanButton_->setEnabled(true);
    cancelButton_->setEnabled(false);
  }
  event->accept();
}

}  // namespace qd
