// Delivers named notifications to the observers registered for them: the events of the
// interface (a library opened, a sync round ended, an import finished) reach whoever
// listens without the poster knowing them.
//
// Any thread may add, remove and post. An observer is called on the posting thread, or,
// when registered for the main thread, on the main thread (at once when the post comes
// from the main thread, else later through the main event loop). Removing an observer is
// safe while notifications are being posted: once removeObserver has returned the handler
// is not running on another thread and is not called again. A handler may remove itself
// or others; two handlers running on different threads must not remove each other.
// removeObserver blocks while the handler runs on another thread: never remove, from the
// main thread, an observer whose handler waits for the main thread.

#ifndef QUILLDESK_PLATFORM_KIT_NOTIFICATION_CENTER_H_
#define QUILLDESK_PLATFORM_KIT_NOTIFICATION_CENTER_H_

#include "platform/kit/notification.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qd {

class NotificationCenter {
 public:
  using ObserverId = uint64_t;
  using Handler = std::function<void(const Notification&)>;
  enum class Delivery { PostingThread, MainThread };

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process-wide center, created on first use.
  static NotificationCenter& defaultCenter();

  // An empty name observes every notification; a null sender observes any sender.
  ObserverId addObserver(const QString& name, const void* sender, Handler handler,
                         Delivery delivery = Delivery::PostingThread);
  // Removing an unknown or already removed id does nothing.
  void removeObserver(ObserverId id);

  // Calls the matching observers in the order they were added. Observers added while
  // this post runs do not see it.
  void post(const QString& name, const void* sender = nullptr, ValueObject userInfo = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_NOTIFICATION_CENTER_H_
