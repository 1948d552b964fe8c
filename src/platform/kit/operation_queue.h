// A queue that runs operations on threads of its own, at most maxConcurrent at a time,
// each as soon as it is ready (its dependencies have finished), in the order they were
// added. With maxConcurrent 1 it is serial: the import queue works that way and is
// created suspended, so nothing starts before the library is ready and resume() is called.
//
// Every member may be used from any thread. The waiting members block the caller: never
// call waitUntilAllOperationsAreFinished from the main thread while an operation of the
// queue may wait for the main thread (runOnMainAndWait), and none of them from an operation
// of the same queue. cancelAllAndWait and the destructor serve those calls on the main
// thread while they wait.

#ifndef QUILLDESK_PLATFORM_KIT_OPERATION_QUEUE_H_
#define QUILLDESK_PLATFORM_KIT_OPERATION_QUEUE_H_

#include "platform/kit/operation.h"

#include <QString>

#include <functional>
#include <memory>

namespace qd {

struct OperationQueueOptions {
  int maxConcurrent = 0;  // 0: as many as the machine has cores
  bool startSuspended = false;
};

class OperationQueue {
 public:
  explicit OperationQueue(const QString& name, OperationQueueOptions options = {});
  // Cancels what has not started and waits for what runs (and for the completions).
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  const QString& name() const;

  // An operation belongs to one queue, once; adding it again, or to a second queue, is
  // refused with a logged warning.
  void addOperation(std::shared_ptr<Operation> operation);
  std::shared_ptr<Operation> addBlock(std::function<void()> work);

  // Operations already running go on; no new one starts while suspended.
  void suspend();
  void resume();
  bool isSuspended() const;

  void setMaxConcurrent(int count);
  int maxConcurrent() const;

  // Cancels the waiting and the running operations (a running one sees isCancelled()).
  void cancelAllOperations();
  // Cancels every operation, also those added meanwhile, resumes a suspended queue so that
  // the cancelled ones finish, and waits until none is left. On the main thread it runs
  // meanwhile what the running ones hand to runOnMainAndWait, and nothing else.
  void cancelAllAndWait();
  // Added and not yet finished (running or waiting).
  int operationCount() const;
  // Called with the new operation count after every change of it, in the order of the
  // changes, on the thread that changed it and with the queue's lock held: the handler may
  // only hand the number on (post it), never use the queue.
  void setOperationCountHandler(std::function<void(int)> handler);
  // Called on a worker after an operation ran when no waiting one is ready (none waits, or
  // all wait for others), before that operation counts as finished: the worker may let go
  // of what it keeps for its next operation.
  void setIdleWorkerHandler(std::function<void()> handler);
  void waitUntilAllOperationsAreFinished() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_OPERATION_QUEUE_H_
