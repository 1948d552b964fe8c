#include "foundation/qy_debouncer.h"

#include "platform/kit/lumo_queue.h"
#include "platform/kit/serial_queue.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <mutex>

namespace qd {

// Each call schedules a timer of its own; only the timer of the latest call, and only
// while the debouncer lives, runs its action. Earlier timers fire and do nothing.
struct QYDebouncer::Pending {
  std::mutex mutex;
  uint64_t latestCall = 0;  // guarded by mutex
  bool cancelled = false;   // guarded by mutex

  bool isStillLatest(uint64_t call) {
    std::lock_guard lock(mutex);
    return !cancelled && call == latestCall;
  }
};

QYDebouncer::QYDebouncer(double delaySeconds)
    : delay_(delaySeconds), pending_(std::make_shared<Pending>()) {}

QYDebouncer::~QYDebouncer() {
  std::lock_guard lock(pending_->mutex);
  pending_->cancelled = true;
}

void QYDebouncer::call(std::function<void()> action) {
  uint64_t thisCall;
  {
    std::lock_guard lock(pending_->mutex);
    thisCall = ++pending_->latestCall;
  }
  using Clock = std::chrono::steady_clock;
  // The wait counts from this call, even when the main thread takes the timer up later.
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(0.0, delay_)));
  auto schedule = [pending = pending_, thisCall, deadline, action = std::move(action)] {
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    QTimer::singleShot(std::max<std::chrono::milliseconds>(remaining, std::chrono::milliseconds(0)),
                       QCoreApplication::instance(), [pending, thisCall, action] {
                         if (pending->isStillLatest(thisCall)) action();
                       });
  };
  if (LumoQueue::isMain()) {
    schedule();
  } else {
    postToMain(std::move(schedule));
  }
}

}  // namespace qd
