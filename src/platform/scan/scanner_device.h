// Scanners over SANE: listing the devices, opening one, setting its options through their
// descriptors, and scanning pages into images.
//
// SANE is initialised once per process, on first use. Listing and scanning block; callers
// run them on a worker thread. One ScannerDevice is used by one thread at a time, except
// cancel(), which any thread may call while a scan runs.

#ifndef QUILLDESK_PLATFORM_SCAN_SCANNER_DEVICE_H_
#define QUILLDESK_PLATFORM_SCAN_SCANNER_DEVICE_H_

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace qd {

struct ScannerInfo {
  QString name;  // what SANE opens, "test:0"
  QString vendor;
  QString model;
  QString type;
};

// Every scanner SANE finds now.
std::vector<ScannerInfo> listScanners();

struct ScanError {
  QString message;
};

class ScannerDevice {
 public:
  // Null, with the reason in error, when the device cannot be opened.
  static std::unique_ptr<ScannerDevice> open(const QString& name, ScanError* error);
  ~ScannerDevice();
  ScannerDevice(const ScannerDevice&) = delete;
  ScannerDevice& operator=(const ScannerDevice&) = delete;

  const QString& name() const { return name_; }
  // Sets an option from its text form, as its descriptor says ("300", "yes", "Color");
  // an unknown option, a value outside its constraint or an inactive option is an error.
  std::optional<ScanError> setOption(const QString& option, const QString& value);
  // The option's present value as text; empty when it has none.
  QString optionValue(const QString& option) const;
  // The values the option allows: a list or, for a range, its minimum and maximum.
  QStringList optionChoices(const QString& option) const;
  // The resolutions to offer, from the device's constraint (a range in steps of 75 dpi).
  std::vector<int> resolutions() const;

  // Scans pages until the source has no more (a feeder) or after one (a flatbed). Each
  // page goes to onPage with its resolution set; false from onPage stops. Error when the
  // device fails; pages delivered before stay delivered.
  std::optional<ScanError> scan(const std::function<bool(QImage page)>& onPage, bool untilNoDocuments);
  // Stops a running scan; scan() then returns without an error.
  void cancel();

 private:
  ScannerDevice(QString name, void* handle) : name_(std::move(name)), handle_(handle) {}
  int optionIndex(const QString& option) const;
  std::optional<QImage> readPage(ScanError* error);
  // sane_start, noting the threads the backend starts for the frame.
  int startFrame();
  // sane_cancel once the backend's threads have ended by themselves (see
  // backend_threads.h); one call at a time, since two would join the same thread.
  void cancelBackend();

  QString name_;
  void* handle_;
  std::atomic<bool> cancelled_ = false;
  std::mutex cancelMutex_;
  std::mutex threadsMutex_;
  std::set<int> backendThreads_;  // guarded by threadsMutex_
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_SCAN_SCANNER_DEVICE_H_
