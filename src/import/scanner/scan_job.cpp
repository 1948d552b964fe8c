/*
 * Runs one scan from opening the device to its last page, and lets another thread stop it. run()
 * applies the settings, publishes the device in running_ and blocks in its scan; cancel() reaches
 * that device through running_ under the mutex. cancelled_ is not reset, so a job serves for one
 * scan.
 */
#include "import/scanner/scan_job.h"

#include <sane/saneopts.h>

namespace qd {

std::optional<ScanError> ScanJob::applySettings(ScannerDevice& device, bool* feeder) {
  *feeder = false;
  if (!settings_.source.isEmpty()) {
    const QStringList names = settings_.source == QLatin1String("adf")
                                  ? QStringList{QStringLiteral("feeder"), QStringLiteral("adf")}
                                  : QStringList{QStringLiteral("flatbed")};
    QString choice;
    // The device's first matching choice wins: "adf" also finds "Automatic Document Feeder".
    for (const QString& candidate : device.optionChoices(QStringLiteral(SANE_NAME_SCAN_SOURCE)))
      for (const QString& name : names)
        if (choice.isEmpty() && candidate.contains(name, Qt::CaseInsensitive)) choice = candidate;
    if (choice.isEmpty())
      return ScanError{QStringLiteral("The scanner %1 has no source %2").arg(device.name(), settings_.source)};
    if (std::optional<ScanError> error = device.setOption(QStringLiteral(SANE_NAME_SCAN_SOURCE), choice)) return error;
  }
  if (settings_.resolution > 0)
    if (std::optional<ScanError> error = device.setOption(QStringLiteral(SANE_NAME_SCAN_RESOLUTION),
                                                          QString::number(settings_.resolution)))
      return error;
  for (const auto& [name, value] : settings_.options)
    if (std::optional<ScanError> error = device.setOption(name, value)) return error;
  // Read back last, because an option may have changed the source: with settings_.source empty and
  // an option choosing "ADF Front", feeder still becomes true.
  const QString source = device.optionValue(QStringLiteral(SANE_NAME_SCAN_SOURCE));
  *feeder = source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
            source.contains(QLatin1String("adf"), Qt::CaseInsensitive);
  return std::nullopt;
}

std::optional<ScanError> ScanJob::run(const std::function<void(QImage page)>& onPage) {
  ScanError openError;
  std::unique_ptr<ScannerDevice> device = ScannerDevice::open(settings_.device, &openError);
  if (!device) return openError;
  bool feeder = false;
  if (std::optional<ScanError> error = applySettings(*device, &feeder)) return error;
  {
    // Check and publication share one lock, so a cancel() is either seen here or finds running_
    // set.
    std::lock_guard lock(mutex_);
    if (cancelled_) return std::nullopt;
    running_ = device.get();
  }
  std::optional<ScanError> result = device->scan(
      [&onPage](QImage page) {
        onPage(std::move(page));
        return true;
      },
      feeder);
  // Cleared before the device is destroyed on return, so cancel() cannot reach a dead one.
  std::lock_guard lock(mutex_);
  running_ = nullptr;
  return result;
}

void ScanJob::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (running_) running_->cancel();
}

}  // namespace qd
