/*
 * Runs work under one process-wide mutex, with a per-thread flag that lets nested calls through.
 */
#include "platform/store/safe_database.h"

#include <mutex>

namespace qd {
namespace {

std::mutex& barrier() {
  static std::mutex mutex;
  return mutex;
}

thread_local bool insideWork = false;

}  // namespace

const QString& SafeDatabase::label() {
  static const QString kLabel("Safe Database");
  return kLabel;
}

void SafeDatabase::sync(const std::function<void()>& work) {
  // This thread already holds the barrier, and a std::mutex must not be locked again by its owner.
  if (insideWork) {
    work();
    return;
  }
  std::lock_guard guard(barrier());
  insideWork = true;
  work();
  insideWork = false;
}

}  // namespace qd
