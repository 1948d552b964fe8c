// A shared mutex whose exclusive lockers go before readers that come after them: a context's
// unsaved rows are read by its children under the shared lock, one fetch at a time, and the
// main thread, which changes them under the exclusive one, must never wait for a stream of
// such fetches (std::shared_mutex lets new readers in while a writer waits). Not recursive,
// for readers either: a thread that holds it shared must not take it again.

#ifndef QUILLDESK_PLATFORM_STORE_WRITER_FIRST_MUTEX_H_
#define QUILLDESK_PLATFORM_STORE_WRITER_FIRST_MUTEX_H_

#include <pthread.h>

namespace qd {

class WriterFirstMutex {
 public:
  WriterFirstMutex() {
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&lock_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
  }
  ~WriterFirstMutex() { pthread_rwlock_destroy(&lock_); }
  WriterFirstMutex(const WriterFirstMutex&) = delete;
  WriterFirstMutex& operator=(const WriterFirstMutex&) = delete;

  void lock() { pthread_rwlock_wrlock(&lock_); }
  bool try_lock() { return pthread_rwlock_trywrlock(&lock_) == 0; }
  void unlock() { pthread_rwlock_unlock(&lock_); }
  void lock_shared() { pthread_rwlock_rdlock(&lock_); }
  bool try_lock_shared() { return pthread_rwlock_tryrdlock(&lock_) == 0; }
  void unlock_shared() { pthread_rwlock_unlock(&lock_); }

 private:
  pthread_rwlock_t lock_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_WRITER_FIRST_MUTEX_H_
