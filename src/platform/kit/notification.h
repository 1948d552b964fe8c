// A named event with its sender and details, as the notification center delivers it.
// Names are texts "NOTIFICATION_…"; the sender is compared by address and never
// dereferenced by the center.

#ifndef QUILLDESK_PLATFORM_KIT_NOTIFICATION_H_
#define QUILLDESK_PLATFORM_KIT_NOTIFICATION_H_

#include "platform/kit/value.h"

#include <QString>

namespace qd {

struct Notification {
  QString name;
  const void* sender = nullptr;
  ValueObject userInfo;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_NOTIFICATION_H_
