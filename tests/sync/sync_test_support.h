// Helpers of the sync tests: captured log lines, a clock fixed for one test, a folder that
// refuses writes even to root and a store that refuses saves.

#ifndef QUILLDESK_TESTS_SYNC_SYNC_TEST_SUPPORT_H_
#define QUILLDESK_TESTS_SYNC_SYNC_TEST_SUPPORT_H_

#include "platform/kit/log.h"
#include "log_gate.h"
#include "read_only_folder.h"
#include "test_files.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;

namespace qd::testing {

struct CapturedLine {
  int level;
  QByteArray function;
  QString message;
};

// Every line logged while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedLine> lines() const;
  // The lines of that level whose message starts with prefix.
  std::vector<CapturedLine> linesStartingWith(int level, const QString& prefix) const;

 private:
  mutable QMutex mutex_;
  std::vector<CapturedLine> lines_;
  int handlerId_;
};

// Clock::now() answers `now` while it lives.
class FixedClock {
 public:
  explicit FixedClock(const QDateTime& now);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

// Another connection holding the write lock of a store file, as another process could:
// while it lives, every save into that store fails as busy.
class StoreWriteLock {
 public:
  explicit StoreWriteLock(const QString& storePath);
  ~StoreWriteLock();
  StoreWriteLock(const StoreWriteLock&) = delete;
  StoreWriteLock& operator=(const StoreWriteLock&) = delete;

  bool held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

void writeBytes(const QString& path, const QByteArray& bytes);

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_SYNC_SYNC_TEST_SUPPORT_H_
