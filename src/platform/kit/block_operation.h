// An operation whose work is a plain function, run on the queue's thread.

#ifndef QUILLDESK_PLATFORM_KIT_BLOCK_OPERATION_H_
#define QUILLDESK_PLATFORM_KIT_BLOCK_OPERATION_H_

#include "platform/kit/operation.h"

#include <functional>

namespace qd {

class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void()> work) : work_(std::move(work)) {}

 protected:
  void main() override { work_(); }

 private:
  std::function<void()> work_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_BLOCK_OPERATION_H_
