#include "foundation/device_id.h"

#include "foundation/uid.h"
#include "platform/kit/user_defaults.h"

#include <QMutex>

namespace qd {

QString currentDeviceId() {
  // Serialised so that two first calls on different threads cannot store two ids.
  static QMutex mutex;
  const QMutexLocker lock(&mutex);
  UserDefaults& defaults = UserDefaults::standard();
  QString id = defaults.stringValue(kDeviceIdDefaultsKey);
  if (id.isEmpty()) {
    id = qyUUID();
    defaults.setValue(kDeviceIdDefaultsKey, id);
  }
  return id;
}

}  // namespace qd
