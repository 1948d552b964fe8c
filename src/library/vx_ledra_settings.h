// VXLedraSettings: a dictionary kept in a property-list file, the "Settings.plist" of
// libraries of the older format. The migration of such a library reads it and the sample
// library writes one; current libraries keep their settings in records.
//
// Changes are written by synchronize() (and when the object goes away), not at once, except
// through setValueForKey. Thread-safe: one reentrant lock per object around changes and
// writes; change observers run inside it, on the changing thread.

#ifndef QUILLDESK_LIBRARY_VX_LEDRA_SETTINGS_H_
#define QUILLDESK_LIBRARY_VX_LEDRA_SETTINGS_H_

#include <QRecursiveMutex>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "platform/kit/value.h"

namespace qd {

class VXLedraSettings {
 public:
  // path: a file URL or a path text (bookmark data has no form here and gives no file).
  // The file's entries replace the defaults of the same key; a missing or unreadable file
  // adds nothing. Constructing never writes.
  explicit VXLedraSettings(const Value& path = Value(), const ValueObject& defaults = {});
  ~VXLedraSettings();
  VXLedraSettings(const VXLedraSettings&) = delete;
  VXLedraSettings& operator=(const VXLedraSettings&) = delete;

  Value value(const QString& key) const;
  // A value equal to the stored one changes nothing; a missing value removes the key.
  void setValue(const QString& key, const Value& value);
  // setValue, then synchronize: a change made by key is written at once.
  void setValueForKey(const QString& key, const Value& value);
  const ValueObject& data() const { return data_; }
  void setData(ValueObject data);
  bool isDirty() const { return dirty_; }

  // Writes the whole dictionary atomically and clears the dirty mark, whatever the outcome;
  // without a file nothing is written.
  void flush();
  // Writes when there are changes; always true.
  bool synchronize();

  // Called with the key after each change.
  void setChangeObserver(std::function<void(const QString&)> observer) { observer_ = std::move(observer); }
  const std::optional<QUrl>& url() const { return url_; }

 private:
  std::optional<QUrl> url_;
  bool dirty_ = false;
  ValueObject data_;
  QRecursiveMutex mutex_;
  std::function<void(const QString&)> observer_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_VX_LEDRA_SETTINGS_H_
