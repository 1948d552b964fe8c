// The main-thread test and the forcing of work onto the main thread, under the names the
// application's code uses. Any thread may call them.

#ifndef QUILLDESK_FOUNDATION_MAIN_THREAD_H_
#define QUILLDESK_FOUNDATION_MAIN_THREAD_H_

#include "platform/kit/lumo_queue.h"
#include "platform/kit/serial_queue.h"

#include <functional>

namespace qd {

// True on the Qt GUI thread, and so inside any work posted to it.
inline bool isMainThread() { return LumoQueue::isMain(); }

// Runs work on the main thread and returns once it has run: at once on the main thread,
// else it blocks the calling thread. Never call it from a background thread that the
// main thread is waiting for.
inline void runOnMainSync(const std::function<void()>& work) { runOnMainAndWait(work); }

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_MAIN_THREAD_H_
