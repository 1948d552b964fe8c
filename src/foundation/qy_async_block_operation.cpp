#include "foundation/qy_async_block_operation.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace qd {

namespace {

// Shared with `done`, which may outlive main() when it is called late or twice.
struct Signal {
  std::mutex mutex;
  std::condition_variable changed;
  bool raised = false;

  void raise() {
    std::lock_guard lock(mutex);
    raised = true;
    changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return raised; });
  }
};

}  // namespace

QYAsyncBlockOperation::QYAsyncBlockOperation(Block block) : block_(std::move(block)) {}

void QYAsyncBlockOperation::main() {
  auto finished = std::make_shared<Signal>();
  block_([finished] { finished->raise(); });
  finished->wait();  // blocks this queue thread, not the block's own threads
}

}  // namespace qd
