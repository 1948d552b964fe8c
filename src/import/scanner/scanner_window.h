// ScannerWindow: scans paper into the open library. The device list is refreshed on a
// worker thread while the window shows, so a scanner that goes away leaves it; choosing one
// shows its pane (source, mode, resolution from the device, Scan, Cancel). Every page is
// handed on as PNG bytes; in file mode ("ScannerShowFileType") each page is first written
// to a file, read back and the file removed.
//
// Main thread.

#ifndef QUILLDESK_IMPORT_SCANNER_SCANNER_WINDOW_H_
#define QUILLDESK_IMPORT_SCANNER_SCANNER_WINDOW_H_

#include "import/scanner/scan_job.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace qd {

inline const QString kScannerShowFileType = QStringLiteral("ScannerShowFileType");

// The scanner keys, once ("ScannerSetup3" marks them written), and the camera keys, every run.
void registerScannerDefaults();

class ScannerWindow : public QWidget {
  Q_OBJECT

 public:
  using PageHandler = std::function<void(const QByteArray& png)>;
  // Asked before closing while a scan runs: true interrupts it and closes.
  using BusyQuestion = std::function<bool()>;

  explicit ScannerWindow(PageHandler handler, QWidget* parent = nullptr);
  ~ScannerWindow() override;

  bool busy() const { return job_ != nullptr; }
  int pageCount() const { return pageCount_; }
  void setBusyQuestion(BusyQuestion question) { busyQuestion_ = std::move(question); }
  // Device options set after the pane's own, as the scan command's --option NAME=VALUE.
  void setExtraOptions(QList<QPair<QString, QString>> options) { extraOptions_ = std::move(options); }
  // Lists the devices again (on a worker thread).
  void refreshDevices();
  void selectDevice(const QString& name);
  void scan();
  void cancel();

 Q_SIGNALS:
  void devicesChanged();
  void scanFinished(const QString& error);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showDevices(const std::vector<ScannerInfo>& devices);
  void showScannerPane(const QString& name);
  void handleScanData(QImage page);
  void finishScan(const std::optional<ScanError>& error);

  PageHandler handler_;
  BusyQuestion busyQuestion_;
  QListWidget* devices_;
  QStackedWidget* panes_;
  QComboBox* source_;
  QComboBox* mode_;
  QComboBox* resolution_;
  QPushButton* scanButton_;
  QPushButton* cancelButton_;
  QLabel* status_;
  QTimer* refreshTimer_;
  QString device_;
  QList<QPair<QString, QString>> extraOptions_;
  int pageCount_ = 0;
  std::unique_ptr<ScanJob> job_;
  std::thread worker_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SCANNER_SCANNER_WINDOW_H_
