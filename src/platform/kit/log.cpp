#include "platform/kit/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimeZone>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace qd {

namespace {

const char* levelName(int level) {
  switch (level) {
    case kLogError: return "ERROR";
    case kLogWarning: return "WARNING";
    case kLogInfo: return "INFO";
    case kLogDebug: return "DEBUG";
    case kLogTrace: return "TRACE";
    default: return nullptr;
  }
}

const char* baseName(const char* path) {
  const char* base = path;
  for (const char* c = path; *c; ++c) {
    if (*c == '/') base = c + 1;
  }
  return base;
}

// The local time's offset from UTC, asked of the time-zone database at most once a minute:
// each question checks the zone file, and a sync run logs a line per record.
int localOffsetFromUtc(const QDateTime& utcNow) {
  static std::mutex mutex;
  static qint64 askedAt = std::numeric_limits<qint64>::min();
  static int offset = 0;
  const std::lock_guard lock(mutex);
  const qint64 now = utcNow.toMSecsSinceEpoch();
  if (now < askedAt || now - askedAt >= 60000) {
    offset = utcNow.toLocalTime().offsetFromUtc();
    askedAt = now;
  }
  return offset;
}

// Appends the time stamp of a line logged now (logTimestamp's text). Its part up to the
// second is made once a second per thread; lines come many times a second in a sync run.
void appendTimestampNow(QByteArray& text) {
  thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
  thread_local QByteArray cachedStamp;  // a whole time stamp of that second
  const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
  const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
  const int msec = static_cast<int>(msecs - second * 1000);
  if (second != cachedSecond) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    cachedStamp = logTimestamp(now, localOffsetFromUtc(now));
    cachedSecond = second;
  }
  // "YYYY-MM-DDTHH:MM:SS." is 20 characters; the milliseconds follow.
  const qsizetype start = text.size();
  text.append(cachedStamp);
  char* digits = text.data() + start + 20;
  digits[0] = char('0' + msec / 100);
  digits[1] = char('0' + msec / 10 % 10);
  digits[2] = char('0' + msec % 10);
}

// "2024-03-31T09:15:02.345+02:00 WARNING store.cpp:88 save [context] message"
// Made in one buffer of the line's size, its pieces copied in place: a sync run logs several
// lines per record.
QByteArray formatLine(const LogLine& line) {
  const QByteArray message = line.message.toUtf8();
  const QByteArray context = line.context ? line.context->toUtf8() : QByteArray();
  char levelNumber[16];
  const char* name = levelName(line.level);
  const std::string_view level =
      name ? std::string_view(name)
           : std::string_view(levelNumber, size_t(std::to_chars(levelNumber, std::end(levelNumber), line.level).ptr -
                                                  levelNumber));
  char lineNumber[16];
  const std::string_view number(
      lineNumber, size_t(std::to_chars(lineNumber, std::end(lineNumber), line.line).ptr - lineNumber));
  const std::string_view fatal = line.fatal ? std::string_view(" FATAL") : std::string_view();
  const std::string_view file = baseName(line.file);
  const std::string_view function = line.function;
  const std::string_view contextOpen = line.context ? std::string_view(" [") : std::string_view();
  const std::string_view contextClose = line.context ? std::string_view("]") : std::string_view();
  const std::string_view pieces[] = {" ",
                                     level,
                                     fatal,
                                     " ",
                                     file,
                                     ":",
                                     number,
                                     " ",
                                     function,
                                     contextOpen,
                                     std::string_view(context.constData(), size_t(context.size())),
                                     contextClose,
                                     " ",
                                     std::string_view(message.constData(), size_t(message.size())),
                                     "\n"};
  size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  QByteArray text;
  text.reserve(48 + qsizetype(size));
  // With its offset, so lines of runs in different time zones compare unambiguously.
  appendTimestampNow(text);
  qsizetype at = text.size();
  text.resize(at + qsizetype(size));
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;
    std::memcpy(text.data() + at, piece.data(), piece.size());
    at += qsizetype(piece.size());
  }
  return text;
}

}  // namespace

// Written by hand: Qt's general formatter costs more than the rest of a line, and a sync run
// logs several lines per record.
QByteArray logTimestamp(const QDateTime& utc, int offsetFromUtc) {
  const QDateTime local = utc.addSecs(offsetFromUtc);  // UTC still; its fields read as local time
  const QDate date = local.date();
  const QTime time = local.time();
  char text[48];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(),
                        date.day(), time.hour(), time.minute(), time.second(), time.msec());
  if (offsetFromUtc == 0) {
    text[n++] = 'Z';
  } else {
    const int minutes = std::abs(offsetFromUtc) / 60;
    n += std::snprintf(text + n, sizeof text - n, "%c%02d:%02d", offsetFromUtc < 0 ? '-' : '+', minutes / 60,
                       minutes % 60);
  }
  return QByteArray(text, n);
}

namespace {

// Guards against a handler that logs: its line is written, but not handed on again.
thread_local bool inHandler = false;

}  // namespace

struct LumoLog::Impl {
  std::mutex mutex;
  std::map<int, std::shared_ptr<const Handler>> handlers;  // GUARDED_BY(mutex)
  int nextHandlerId = 1;                                    // GUARDED_BY(mutex)
  int stderrLevel = qEnvironmentVariableIsSet("QUILLDESK_LOG_ALL") ? kLogTrace : kLogInfo;  // GUARDED_BY(mutex)
  QString folder;                                           // GUARDED_BY(mutex), resolved on first use
  std::unique_ptr<QFile> file;                              // GUARDED_BY(mutex), opened on first line
  bool fileFailed = false;                                  // GUARDED_BY(mutex)
  // Detail lines (levels 16 and 32) not yet in the file: a sync run writes one for every key
  // it applies, and a write per line made the file cost more than the run. They go out with
  // the next line of level 4 or below, when 64 KB have gathered, when the file is asked for
  // and at exit, so a crash can cost detail lines but never the error, warning or info line
  // that explains it.
  QByteArray heldDetail;                                    // GUARDED_BY(mutex)

  void writeLocked(const QByteArray& text, int level) {
    openFileLocked();
    if (!file) return;
    if (level > kLogInfo && heldDetail.size() + text.size() < kHeldDetailLimit) {
      heldDetail += text;
      return;
    }
    if (!heldDetail.isEmpty()) {
      heldDetail += text;
      file->write(heldDetail);
      heldDetail.clear();
    } else {
      file->write(text);
    }
  }
  void releaseHeldLocked() {
    if (file && !heldDetail.isEmpty()) file->write(heldDetail);
    heldDetail.clear();
  }
  static constexpr qsizetype kHeldDetailLimit = 64 * 1024;

  // The folder depends on the application name, so it is resolved on first use, not at
  // construction (which may happen before main() has registered the name).
  const QString& folderLocked() {
    if (folder.isEmpty()) {
      folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs");
    }
    return folder;
  }
  QString currentPathLocked() { return folderLocked() + QStringLiteral("/current.log"); }
  QString previousPathLocked() { return folderLocked() + QStringLiteral("/previous.log"); }

  // The first line of a run moves the last run's file aside, so the folder always holds
  // this run and the one before it, and never grows without bound.
  void openFileLocked() {
    if (file || fileFailed) return;
    const QString current = currentPathLocked();
    const QString previous = previousPathLocked();
    QDir().mkpath(folderLocked());
    if (QFile::exists(current)) {
      QFile::remove(previous);
      QFile::rename(current, previous);
    }
    auto opened = std::make_unique<QFile>(current);
    // Unbuffered: each line goes to the file in one write, without a copy into a buffer.
    if (!opened->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered)) {
      fileFailed = true;  // reported once; stderr and the handlers keep working
      std::fprintf(stderr, "LumoLog: cannot write %s: %s\n", qPrintable(current), qPrintable(opened->errorString()));
      return;
    }
    file = std::move(opened);
  }
};

LumoLog& LumoLog::shared() {
  static LumoLog* instance = new LumoLog;  // never destroyed: threads may log during exit
  return *instance;
}

LumoLog::LumoLog() : impl_(new Impl) {
  std::atexit([] {
    LumoLog& log = shared();
    std::lock_guard lock(log.impl_->mutex);
    log.impl_->releaseHeldLocked();
  });
}

void LumoLog::logLevel(int level, const char* file, const char* function, int line,
                       const std::optional<QString>& context, const QString& message) {
  LogLine entry;
  entry.level = level;
  entry.file = file ? file : "";
  entry.function = function ? function : "";
  entry.line = line;
  entry.context = context;
  entry.message = message;
  dispatch(entry);
}

void LumoLog::logFatal(const QString& what, const char* file, const char* function, int line,
                       const std::optional<QString>& context) {
  LogLine entry;
  entry.level = kLogError;
  entry.file = file ? file : "";
  entry.function = function ? function : "";
  entry.line = line;
  entry.context = context;
  entry.message = what;
  entry.fatal = true;
  dispatch(entry);
}

void LumoLog::dispatch(const LogLine& entry) {
  const QByteArray text = formatLine(entry);
  std::vector<std::shared_ptr<const Handler>> handlers;
  {
    std::lock_guard lock(impl_->mutex);
    if (entry.level <= impl_->stderrLevel) {
      std::fwrite(text.constData(), 1, text.size(), stderr);
    }
    impl_->writeLocked(text, entry.level);
    if (inHandler) return;
    handlers.reserve(impl_->handlers.size());
    for (const auto& [id, handler] : impl_->handlers) handlers.push_back(handler);
  }
  struct HandlerScope {
    HandlerScope() { inHandler = true; }
    ~HandlerScope() { inHandler = false; }
  } scope;
  for (const auto& handler : handlers) (*handler)(entry);
}

int LumoLog::addHandler(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  const int id = impl_->nextHandlerId++;
  impl_->handlers.emplace(id, std::make_shared<const Handler>(std::move(handler)));
  return id;
}

void LumoLog::removeHandler(int id) {
  std::lock_guard lock(impl_->mutex);
  impl_->handlers.erase(id);
}

void LumoLog::setStderrLevel(int level) {
  std::lock_guard lock(impl_->mutex);
  impl_->stderrLevel = level;
}

QString LumoLog::logFolder() const {
  std::lock_guard lock(impl_->mutex);
  impl_->releaseHeldLocked();  // whoever reads the file finds every line in it
  return impl_->folderLocked();
}

QString LumoLog::pathOfCurrentLogFile() const {
  std::lock_guard lock(impl_->mutex);
  impl_->releaseHeldLocked();  // whoever reads the file finds every line in it
  return impl_->currentPathLocked();
}

QString LumoLog::pathOfPreviousLogFile() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->previousPathLocked();
}

}  // namespace qd
