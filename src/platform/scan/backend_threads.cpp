#include "platform/scan/backend_threads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace qd {

namespace {

// The system call the thread waits in with its arguments ("1 0xd ..." for a write to fd
// 13), "running", or empty once the thread has ended.
QList<QByteArray> systemCallState(int threadId) {
  QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(threadId));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().trimmed().split(' ');
}

QString pipeOf(int fd) {
  const QString target = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
  return QFileInfo(target).fileName().startsWith(QLatin1String("pipe:")) ? QFileInfo(target).fileName() : QString();
}

// The other descriptor of this process on the pipe that fd writes into, or -1.
int readEndOf(int fd) {
  const QString pipe = pipeOf(fd);
  if (pipe.isEmpty()) return -1;
  for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const int other = entry.toInt(&ok);
    if (ok && other != fd && pipeOf(other) == pipe) return other;
  }
  return -1;
}

// Reads and drops what is waiting in the pipe, blocking at most a few milliseconds.
void drain(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, 5) <= 0 || !(ready.revents & POLLIN)) return;
  char buffer[65536];
  (void)!read(fd, buffer, sizeof buffer);
}

}  // namespace

std::set<int> processThreadIds() {
  std::set<int> ids;
  for (const QString& entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const int id = entry.toInt(&ok);
    if (ok) ids.insert(id);
  }
  return ids;
}

bool letThreadsEnd(const std::set<int>& threadIds, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int id : threadIds) {
    int readEnd = -1;  // once the thread was met writing into a pipe of ours
    for (;;) {
      const QList<QByteArray> state = systemCallState(id);
      if (state.isEmpty() || state.front().isEmpty()) break;  // ended
      if (std::chrono::steady_clock::now() >= deadline) return false;
      bool waits = false, isFd = false;
      const long call = state.front().toLong(&waits);
      if (waits && call == SYS_write && state.size() > 1) {
        const int fd = int(state.at(1).toLong(&isFd, 16));
        if (isFd && readEnd < 0) readEnd = readEndOf(fd);
      }
      if (readEnd >= 0) {
        drain(readEnd);
      } else if (waits) {
        break;  // blocked elsewhere: left to the backend's cancel
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // running: let it block or end
      }
    }
  }
  return true;
}

}  // namespace qd
