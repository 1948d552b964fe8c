#include "platform/kit/notification_center.h"

#include "platform/kit/lumo_queue.h"
#include "platform/kit/serial_queue.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qd {

namespace {

struct Observer {
  NotificationCenter::ObserverId id;
  QString name;
  const void* sender;
  NotificationCenter::Handler handler;
  NotificationCenter::Delivery delivery;
  // Held while the handler runs; recursive so a handler may post again or remove itself.
  std::recursive_mutex calling;
  bool removed = false;  // guarded by calling

  bool matches(const Notification& notification) const {
    return (name.isEmpty() || name == notification.name) && (!sender || sender == notification.sender);
  }

  void deliver(const Notification& notification) {
    std::lock_guard lock(calling);
    if (!removed) handler(notification);
  }
};

}  // namespace

struct NotificationCenter::Impl {
  std::mutex mutex;
  std::vector<std::shared_ptr<Observer>> observers;  // guarded by mutex, in order of adding
  ObserverId lastId = 0;                              // guarded by mutex
};

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString& name, const void* sender,
                                                              Handler handler, Delivery delivery) {
  std::lock_guard lock(impl_->mutex);
  auto observer = std::make_shared<Observer>(++impl_->lastId, name, sender, std::move(handler), delivery);
  impl_->observers.push_back(observer);
  return observer->id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::shared_ptr<Observer> observer;
  {
    std::lock_guard lock(impl_->mutex);
    auto found = std::find_if(impl_->observers.begin(), impl_->observers.end(),
                              [id](const auto& o) { return o->id == id; });
    if (found == impl_->observers.end()) return;
    observer = std::move(*found);
    impl_->observers.erase(found);
  }
  // Waits for a call running on another thread; a post that already picked this
  // observer sees the flag and skips it.
  std::lock_guard lock(observer->calling);
  observer->removed = true;
}

void NotificationCenter::post(const QString& name, const void* sender, ValueObject userInfo) {
  auto notification = std::make_shared<const Notification>(Notification{name, sender, std::move(userInfo)});
  std::vector<std::shared_ptr<Observer>> matching;
  {
    std::lock_guard lock(impl_->mutex);
    for (const auto& observer : impl_->observers) {
      if (observer->matches(*notification)) matching.push_back(observer);
    }
  }
  // Delivered outside the list's lock, so handlers may add, remove and post.
  const bool onMain = LumoQueue::isMain();
  for (const auto& observer : matching) {
    if (observer->delivery == Delivery::MainThread && !onMain) {
      postToMain([observer, notification] { observer->deliver(*notification); });
    } else {
      observer->deliver(*notification);
    }
  }
}

}  // namespace qd
