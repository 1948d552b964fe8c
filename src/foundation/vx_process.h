// Calls an asynchronous operation and blocks the calling thread until the operation has
// reported its result through `done`, optionally with a time-out. The operation runs on a
// shared operation queue and must call `done` before it returns.
//
// Never on the main thread: the call refuses it (VXProcessError "main_thread"), since the
// operation may need the main thread. Any other thread may call it.

#ifndef QUILLDESK_FOUNDATION_VX_PROCESS_H_
#define QUILLDESK_FOUNDATION_VX_PROCESS_H_

#include "platform/kit/value.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace qd {

// A failure of the blocking call: name "main_thread", "done_missing" or "timeout".
class VXProcessError : public std::runtime_error {
 public:
  VXProcessError(const QString& name, const QString& reason);
  const QString& name() const { return name_; }
  const QString& reason() const { return reason_; }

 private:
  QString name_;
  QString reason_;
};

class VXProcess {
 public:
  using Done = std::function<void(Value result)>;
  using AsyncOperation = std::function<void(Done done)>;

  VXProcess() = delete;

  // Returns what the operation passed to `done`. Throws VXProcessError for the main
  // thread, a missing `done` and a time-out, and rethrows what the operation threw.
  // A time-out of 0 waits without limit; the operation goes on after a time-out, and a
  // late `done` is then ignored.
  static Value processAsyncOperation(const AsyncOperation& operation, unsigned timeoutSeconds = 0);
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_VX_PROCESS_H_
