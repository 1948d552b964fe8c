#include "platform/kit/lumo_queue.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

namespace qd {

namespace {

// Static initialisation runs on the thread that starts the process, which is the main
// thread whenever no QCoreApplication exists (yet) to say otherwise.
const std::thread::id kProcessStartThread = std::this_thread::get_id();

}  // namespace

bool LumoQueue::isMain() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    return QThread::currentThread() == app->thread();
  }
  return std::this_thread::get_id() == kProcessStartThread;
}

}  // namespace qd
