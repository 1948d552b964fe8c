/*
 * Reads a property list over a set of defaults and works on that dictionary in memory. Changes
 * only mark it dirty; synchronize then writes all of it, and the destructor calls synchronize for
 * whatever is left.
 */
#include "library/vx_ledra_settings.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/property_list.h"
#include "platform/kit/atomic_file.h"

namespace qd {

VXLedraSettings::VXLedraSettings(const Value& path, const ValueObject& defaults)
    : url_(qyFileURL(path)), data_(defaults) {
  if (!url_) return;
  FileReadError readError;
  const std::optional<QByteArray> bytes = readWholeFile(url_->toLocalFile(), &readError);
  if (!bytes) return;
  QString error;
  const std::optional<Value> stored = readPropertyList(*bytes, &error);
  if (!stored || !stored->isObject()) {
    LumoLogger::log().warn(QStringLiteral("Unreadable settings file %1: %2").arg(url_->toLocalFile(), error));
    return;
  }
  // Defaults a=1, b=2 and a file with b=3 give a=1, b=3. dirty_ stays false, so opening alone
  // causes no write.
  for (const auto& [key, value] : stored->toObject()) data_[key] = value;
}

VXLedraSettings::~VXLedraSettings() { synchronize(); }

Value VXLedraSettings::value(const QString& key) const {
  const auto found = data_.find(key);
  return found == data_.end() ? Value() : found->second;
}

void VXLedraSettings::setValue(const QString& key, const Value& value) {
  // Held through the observer call below; being reentrant, it lets the observer call setValue
  // again on this thread.
  QMutexLocker lock(&mutex_);
  if (this->value(key) == value) return;
  if (value.isMissing())
    data_.erase(key);
  else
    data_[key] = value;
  dirty_ = true;
  if (observer_) observer_(key);
}

void VXLedraSettings::setValueForKey(const QString& key, const Value& value) {
  setValue(key, value);
  synchronize();
}

// Replaces everything, defaults included, without calling the change observer.
void VXLedraSettings::setData(ValueObject data) {
  QMutexLocker lock(&mutex_);
  data_ = std::move(data);
  dirty_ = true;
}

void VXLedraSettings::flush() {
  if (url_) writeFileAtomically(url_->toLocalFile(), writePropertyList(Value(data_)));
  dirty_ = false;
}

bool VXLedraSettings::synchronize() {
  QMutexLocker lock(&mutex_);
  if (dirty_) flush();
  return true;
}

}  // namespace qd
