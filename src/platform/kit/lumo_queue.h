// Main-thread checks. The main thread is the Qt GUI thread (the thread of the
// QCoreApplication); before an application exists it is the thread that started the
// process. Any thread may ask. Moving work onto the main thread: postToMain and
// runOnMainAndWait in serial_queue.h.

#ifndef QUILLDESK_PLATFORM_KIT_LUMO_QUEUE_H_
#define QUILLDESK_PLATFORM_KIT_LUMO_QUEUE_H_

namespace qd {

class LumoQueue {
 public:
  LumoQueue() = delete;

  // True on the main thread, and so inside any work posted to the main thread.
  static bool isMain();
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_LUMO_QUEUE_H_
