// An operation whose work is asynchronous: the block gets a `done` function and may hand
// its work on to other threads; the operation stays running until `done` has been called,
// so on a serial queue the next operation starts only then (the sync's queue).
//
// The operation occupies one thread of its queue while it waits. Cancellation is not
// looked at once the block has started. When the block throws instead, the operation ends
// at once (its queue logs the exception): nobody would call `done` any more.

#ifndef QUILLDESK_FOUNDATION_QY_ASYNC_BLOCK_OPERATION_H_
#define QUILLDESK_FOUNDATION_QY_ASYNC_BLOCK_OPERATION_H_

#include "platform/kit/operation.h"

#include <functional>

namespace qd {

class QYAsyncBlockOperation : public Operation {
 public:
  // `done` may be called from any thread, once; later calls do nothing.
  using Block = std::function<void(std::function<void()> done)>;

  explicit QYAsyncBlockOperation(Block block);

 protected:
  void main() override;

 private:
  Block block_;
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_QY_ASYNC_BLOCK_OPERATION_H_
