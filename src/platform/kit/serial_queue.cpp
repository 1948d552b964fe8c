#include "platform/kit/serial_queue.h"

#include "platform/kit/log.h"
#include "platform/kit/lumo_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qd {

namespace {

// Work submitted with async() has nobody to hand an exception to; it is logged so the
// queue's thread survives and the rest of the queue still runs.
void runLoggingExceptions(const std::function<void()>& work, const QString& where) {
  try {
    work();
  } catch (const std::exception& e) {
    LumoLog::shared().logFatal(QString::fromUtf8(e.what()), __FILE__, __func__, __LINE__, where);
  } catch (...) {
    LumoLog::shared().logFatal(QStringLiteral("unknown exception"), __FILE__, __func__, __LINE__, where);
  }
}

// Runs work and hands back what it threw, so a waiting caller sees it as its own.
std::exception_ptr runCapturingException(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// What the queue's thread shares with the queue object. The thread holds it by
// shared_ptr, so a queue destroyed by its own work can let the thread finish alone.
struct QueueState {
  QString label;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> pending;  // guarded by mutex
  bool stopping = false;                      // guarded by mutex

  void run() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !pending.empty(); });
        if (pending.empty()) return;  // stopping, and everything queued has run
        work = std::move(pending.front());
        pending.pop_front();
      }
      runLoggingExceptions(work, label);
    }
  }
};

}  // namespace

struct SerialQueue::Impl {
  std::shared_ptr<QueueState> state;
  std::thread thread;
  std::thread::id threadId;  // written by the constructor, before any work can ask
};

SerialQueue::SerialQueue(const QString& label) : impl_(std::make_unique<Impl>()) {
  impl_->state = std::make_shared<QueueState>();
  impl_->state->label = label;
  impl_->thread = std::thread([state = impl_->state] { state->run(); });
  impl_->threadId = impl_->thread.get_id();
}

SerialQueue::~SerialQueue() { stop(); }

void SerialQueue::stop() {
  {
    std::lock_guard lock(impl_->state->mutex);
    impl_->state->stopping = true;
  }
  impl_->state->wake.notify_one();
  if (!impl_->thread.joinable()) return;  // stopped before
  if (isCurrent()) {
    impl_->thread.detach();  // joining itself would deadlock; the thread drains and ends
  } else {
    impl_->thread.join();
  }
}

const QString& SerialQueue::label() const { return impl_->state->label; }

void SerialQueue::async(std::function<void()> work) {
  {
    std::lock_guard lock(impl_->state->mutex);
    impl_->state->pending.push_back(std::move(work));
  }
  impl_->state->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work) {
  if (isCurrent()) {
    work();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  std::exception_ptr failure;
  async([&] {
    failure = runCapturingException(work);
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

void SerialQueue::barrier() {
  sync([] {});
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == impl_->threadId; }

void postToMain(std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    // Without an application there is no main event loop that could ever run it.
    LumoLog::shared().logLevel(kLogError, __FILE__, __func__, __LINE__, std::nullopt,
                               QStringLiteral("postToMain: no QCoreApplication, work dropped"));
    return;
  }
  // Qt's event queue orders the hand-off, but inside a library the thread sanitizer does
  // not see; the release and acquire make that same ordering visible to it.
  struct Handoff {
    std::atomic<bool> posted = false;
    std::function<void()> work;
  };
  auto handoff = std::make_shared<Handoff>();
  handoff->work = std::move(work);
  handoff->posted.store(true, std::memory_order_release);
  QMetaObject::invokeMethod(
      app,
      [handoff] {
        handoff->posted.load(std::memory_order_acquire);
        runLoggingExceptions(handoff->work, QStringLiteral("main"));
      },
      Qt::QueuedConnection);
}

namespace {

// Work that a thread blocked in runOnMainAndWait hands to the main thread. The main event
// loop runs it, or a main thread blocked in waitOnMainServing, whichever comes first.
struct MainHandoff {
  const std::function<void()>* work;  // the blocked caller's, alive until done
  std::atomic<bool> taken = false;
  std::mutex mutex;
  std::condition_variable ran;
  bool done = false;  // guarded by mutex
  std::exception_ptr failure;

  void runOnce() {
    if (taken.exchange(true)) return;
    std::exception_ptr thrown = runCapturingException(*work);
    std::lock_guard lock(mutex);
    failure = std::move(thrown);
    done = true;
    ran.notify_one();
  }
};

struct PendingHandoffs {
  std::mutex mutex;
  std::condition_variable added;
  std::deque<std::shared_ptr<MainHandoff>> handoffs;  // guarded by mutex

  void remove(const std::shared_ptr<MainHandoff>& handoff) {
    std::lock_guard lock(mutex);
    std::erase(handoffs, handoff);
  }
};

PendingHandoffs& pendingHandoffs() {
  static PendingHandoffs shared;
  return shared;
}

}  // namespace

void runOnMainAndWait(const std::function<void()>& work) {
  if (LumoQueue::isMain()) {
    work();
    return;
  }
  if (!QCoreApplication::instance()) {
    throw std::logic_error("runOnMainAndWait: no QCoreApplication to run the work");
  }
  auto handoff = std::make_shared<MainHandoff>();
  handoff->work = &work;
  PendingHandoffs& pending = pendingHandoffs();
  {
    std::lock_guard lock(pending.mutex);
    pending.handoffs.push_back(handoff);
  }
  pending.added.notify_all();
  postToMain([handoff] {
    pendingHandoffs().remove(handoff);
    handoff->runOnce();
  });
  // Blocks this thread until the main thread has run the work.
  std::unique_lock lock(handoff->mutex);
  handoff->ran.wait(lock, [&] { return handoff->done; });
  if (handoff->failure) std::rethrow_exception(handoff->failure);
}

void waitOnMainServing(const std::function<bool()>& done) {
  using namespace std::chrono_literals;
  PendingHandoffs& pending = pendingHandoffs();
  while (!done()) {
    std::shared_ptr<MainHandoff> next;
    {
      std::unique_lock lock(pending.mutex);
      // done() may turn true without a handoff; it is asked again at least this often.
      pending.added.wait_for(lock, 10ms, [&] { return !pending.handoffs.empty(); });
      if (!pending.handoffs.empty()) {
        next = std::move(pending.handoffs.front());
        pending.handoffs.pop_front();
      }
    }
    if (next) next->runOnce();
  }
}

}  // namespace qd
