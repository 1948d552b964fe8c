// The threads a SANE backend starts for a scan, and ending them without hanging the process.
//
// Backends built on libsane's thread layer read the device on a thread of their own that
// writes the frame into a pipe, and stop it in sane_cancel with an asynchronous
// pthread_cancel. A thread cancelled so can die holding a lock of the C library (the
// allocator's, or the dynamic linker's TLS lock): seen with the test backend after a failed
// read, where the reader, blocked on the full pipe, is cancelled, and the next thread the
// process creates waits for that lock forever. So before sane_cancel the backend's threads
// are let end by themselves: a thread blocked writing into a pipe of ours gets that pipe
// read empty until it has written its frame and returned; one that is ending is waited for.
//
// Linux only (/proc/self). Any thread.

#ifndef QUILLDESK_PLATFORM_SCAN_BACKEND_THREADS_H_
#define QUILLDESK_PLATFORM_SCAN_BACKEND_THREADS_H_

#include <chrono>
#include <set>

namespace qd {

// The ids of this process's threads now; empty when /proc cannot be read.
std::set<int> processThreadIds();

// Waits, at most for the limit, until each thread has ended: a thread met writing into a
// pipe of this process gets it read and dropped until it ends; a running one is waited for
// until it blocks or ends; one blocked in another call is left as it is. False when the
// limit passed first.
bool letThreadsEnd(const std::set<int>& threadIds, std::chrono::milliseconds limit);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_SCAN_BACKEND_THREADS_H_
