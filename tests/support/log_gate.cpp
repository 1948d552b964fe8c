/*
 * Blocks the first thread that logs a line with the chosen prefix on a condition variable inside
 * the log handler, while waitUntilHeld() waits on the same variable to learn that the thread has
 * arrived.
 */
#include "log_gate.h"

#include "platform/kit/log.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qd::testing {

// Shared with the handler, which a line in flight may still reach after removeHandler.
struct LogGate::State {
  QString prefix;
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool open = false;
};

LogGate::LogGate(const QString& prefix) : state_(std::make_shared<State>()) {
  state_->prefix = prefix;
  handlerId_ = LumoLog::shared().addHandler([state = state_](const LogLine& line) {
    if (!line.message.startsWith(state->prefix)) return;
    std::unique_lock lock(state->mutex);
    // Either flag lets a line pass, so a gate holds one thread at most and holds none once open()
    // has run.
    if (state->held || state->open) return;
    state->held = true;
    state->changed.notify_all();
    state->changed.wait(lock, [&] { return state->open; });
  });
}

LogGate::~LogGate() {
  // Opening comes first so that a held thread can leave the handler.
  open();
  LumoLog::shared().removeHandler(handlerId_);
}

bool LogGate::waitUntilHeld(int timeoutMs) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_->held; });
}

void LogGate::open() {
  const std::lock_guard lock(state_->mutex);
  state_->open = true;
  state_->changed.notify_all();
}

}  // namespace qd::testing
