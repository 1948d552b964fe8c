/*
 * Turns a signal into a quit through a self-pipe: the handler's byte wakes a socket notifier in
 * the event loop, which calls quit().
 */
#include "platform/kit/quit_on_signals.h"

#include "platform/kit/log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace qd {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  // write() is allowed in a signal handler; a byte lost to a full pipe doesn't matter, as unread
  // ones still wake the notifier.
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

bool quitApplicationOnTerminationSignals() {
  if (signalPipe[0] >= 0) return true;
  // Non-blocking, so the handler cannot hang and the drain loop ends once the pipe is empty.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    LumoLog::shared().logLevel(2, __FILE__, __func__, __LINE__, std::nullopt,
                               QStringLiteral("No pipe for termination signals"));
    return false;
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte;
    while (read(signalPipe[0], &byte, 1) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace qd
