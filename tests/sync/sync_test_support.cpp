#include "sync_test_support.h"

#include "platform/kit/dates.h"

#include <QFile>

#include <mutex>

#include <sqlite3.h>

#include <fcntl.h>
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

FixedClock::FixedClock(const QDateTime& now) { Clock::setNowForTesting(now); }
FixedClock::~FixedClock() { Clock::resetForTesting(); }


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
