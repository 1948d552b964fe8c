// Internal to the operation queue's files; not for other code.
//
// All operations and operation queues share one mutex and one condition variable:
// readiness depends on operations of other queues, and the states change seldom
// compared to the work they run, so one lock keeps the rules simple and deadlock-free.

#ifndef QUILLDESK_PLATFORM_KIT_OPERATION_LOCK_P_H_
#define QUILLDESK_PLATFORM_KIT_OPERATION_LOCK_P_H_

#include <condition_variable>
#include <mutex>

namespace qd {

std::mutex& operationMutex();
// Notified (all waiters) whenever an operation or a queue changes state.
std::condition_variable& operationStateChanged();

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_OPERATION_LOCK_P_H_
