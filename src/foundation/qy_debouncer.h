// Collapses a burst of calls into one: call() schedules its action on the main thread
// after `delay` seconds, and a call while one is pending replaces it and restarts the
// wait, so only the last action of a burst runs, `delay` seconds after the last call.
//
// The action always runs on the main thread. Calls on one debouncer must not overlap
// (one owner calls it, from any thread). Destroying the debouncer cancels what is pending.

#ifndef QUILLDESK_FOUNDATION_QY_DEBOUNCER_H_
#define QUILLDESK_FOUNDATION_QY_DEBOUNCER_H_

#include <functional>
#include <memory>

namespace qd {

class QYDebouncer {
 public:
  explicit QYDebouncer(double delaySeconds);
  ~QYDebouncer();
  QYDebouncer(const QYDebouncer&) = delete;
  QYDebouncer& operator=(const QYDebouncer&) = delete;

  double delay() const { return delay_; }
  void call(std::function<void()> action);

 private:
  struct Pending;
  const double delay_;
  std::shared_ptr<Pending> pending_;  // shared with the scheduled timers
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_QY_DEBOUNCER_H_
