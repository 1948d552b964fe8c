#include "sync_test_support.h"

#include "platform/kit/dates.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qd::testing {

LogCapture::LogCapture() {
  handlerId_ = LumoLog::shared().addHandler([this](const LogLine& line) {
    const QMutexLocker lock(&mutex_);
    lines_.push_back({line.level, QByteArray(line.function), line.message});
  });
}

LogCapture::~LogCapture() { LumoLog::shared().removeHandler(handlerId_); }

std::vector<CapturedLine> LogCapture::lines() const {
  const QMutexLocker lock(&mutex_);
  return lines_;
}

std::vector<CapturedLine> LogCapture::linesStartingWith(int level, const QString& prefix) const {
  std::vector<CapturedLine> matching;
  for (const CapturedLine& line : lines()) {
    if (line.level == level && line.message.startsWith(prefix)) matching.push_back(line);
  }
  return matching;
}

// Shared with the handler, which a line in flight may still reach after removeHandler.
struct LogGate::State {
  QString prefix;
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool open = false;
};

LogGate::LogGate(const QString& prefix) : state_(std::make_shared<State>()) {
  state_->prefix = prefix;
  handlerId_ = LumoLog::shared().addHandler([state = state_](const LogLine& line) {
    if (!line.message.startsWith(state->prefix)) return;
    std::unique_lock lock(state->mutex);
    if (state->held || state->open) return;
    state->held = true;
    state->changed.notify_all();
    state->changed.wait(lock, [&] { return state->open; });
  });
}

LogGate::~LogGate() {
  open();
  LumoLog::shared().removeHandler(handlerId_);
}

bool LogGate::waitUntilHeld(int timeoutMs) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_->held; });
}

void LogGate::open() {
  const std::lock_guard lock(state_->mutex);
  state_->open = true;
  state_->changed.notify_all();
}

FixedClock::FixedClock(const QDateTime& now) { Clock::setNowForTesting(now); }
FixedClock::~FixedClock() { Clock::resetForTesting(); }

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(path) {
  ::chmod(QFile::encodeName(path_).constData(), 0555);
  if (::access(QFile::encodeName(path_).constData(), W_OK) == 0) setImmutable(true);
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (immutable_) setImmutable(false);
  ::chmod(QFile::encodeName(path_).constData(), 0755);
}

bool ReadOnlyFolder::effective() const {
  const QString probe = path_ + QStringLiteral("/.probe");
  const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(QFile::encodeName(probe).constData());
  return false;
}

void ReadOnlyFolder::setImmutable(bool on) {
  const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
  }
  ::close(fd);
}

StoreWriteLock::StoreWriteLock(const QString& storePath) {
  if (sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return;
  held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

StoreWriteLock::~StoreWriteLock() {
  if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}


void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace qd::testing
