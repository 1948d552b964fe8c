// A process-wide function that a higher layer installs for a lower one (the library gives the
// records its exchange-rate module, its string tables, its settings).
//
// Readers take a shared copy under the lock and call it outside, so a hook may take locks of
// its own; replacing or removing it never pulls it from under a caller.

#ifndef QUILLDESK_FOUNDATION_INSTALLED_HOOK_H_
#define QUILLDESK_FOUNDATION_INSTALLED_HOOK_H_

#include <memory>
#include <mutex>
#include <utility>

namespace qd {

template <class Function>
class InstalledHook {
 public:
  // An empty function removes the hook.
  void install(Function function) {
    auto shared = function ? std::make_shared<const Function>(std::move(function)) : nullptr;
    std::lock_guard lock(mutex_);
    function_ = std::move(shared);
  }
  // The installed function, or null.
  std::shared_ptr<const Function> get() const {
    std::lock_guard lock(mutex_);
    return function_;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Function> function_;  // guarded by mutex_
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_INSTALLED_HOOK_H_
