/*
 * Starts and reaps child processes for the crash tests, reads the log back, and builds a manager
 * whose consent questions are answered and recorded by the test.
 */
#include "crash_support.h"

#include "platform/kit/log.h"

#include <QFile>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qd::testing {

pid_t spawnProgram(const QString& program, const QStringList& arguments) {
  std::vector<QByteArray> storage{QFile::encodeName(program)};
  for (const QString& argument : arguments) storage.push_back(argument.toLocal8Bit());
  // argv only borrows its pointers from storage, so storage must stay alive and unchanged until
  // posix_spawn returns.
  std::vector<char*> argv;
  for (QByteArray& text : storage) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int waitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

QString currentLogText() {
  QFile file(LumoLog::shared().pathOfCurrentLogFile());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<LumoManager> ConsentRecorder::makeManager(const QString& folder) {
  auto manager = std::make_unique<LumoManager>(folder);
  // The callback keeps a pointer to this recorder, so the recorder must stay in place while the
  // manager can ask.
  manager->setConsentProvider([this](const QString& message, bool offersComment) {
    asked.append(message);
    offeredComment.push_back(offersComment);
    return answer;
  });
  return manager;
}

}  // namespace qd::testing
