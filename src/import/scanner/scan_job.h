// One scan as the window and the scan command run it: open the device, set the source, the
// resolution and any further options, then scan pages (a feeder until it is empty).
//
// run() blocks: call it on a worker thread. cancel() may be called from any thread.

#ifndef QUILLDESK_IMPORT_SCANNER_SCAN_JOB_H_
#define QUILLDESK_IMPORT_SCANNER_SCAN_JOB_H_

#include "platform/scan/scanner_device.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace qd {

struct ScanSettings {
  QString device;
  QString source;  // "flatbed", "adf" or empty for the device's own
  int resolution = 300;
  QList<QPair<QString, QString>> options;  // set last, in their order
};

class ScanJob {
 public:
  explicit ScanJob(ScanSettings settings) : settings_(std::move(settings)) {}
  // Pages go to onPage on the worker thread. An error when the device cannot be opened,
  // refuses a setting or fails mid-scan; pages delivered before stay delivered.
  std::optional<ScanError> run(const std::function<void(QImage page)>& onPage);
  void cancel();

 private:
  std::optional<ScanError> applySettings(ScannerDevice& device, bool* feeder);

  ScanSettings settings_;
  std::mutex mutex_;
  ScannerDevice* running_ = nullptr;  // GUARDED_BY(mutex_)
  bool cancelled_ = false;            // GUARDED_BY(mutex_)
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SCANNER_SCAN_JOB_H_
