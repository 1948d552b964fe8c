// LumoLog: the process-wide logger every diagnostic line of the system goes through.
//
// A line carries a level (1 error, 2 warning, 4 info, 16 debug detail, 32 trace), the
// source file, the function, the line number, an optional context and the message.
// Lines go to stderr and to a log file in the application's data folder, and to every
// registered handler (the crash reporter turns levels 1, 2 and 4 into breadcrumbs).
// Any thread may log.

#ifndef QUILLDESK_PLATFORM_KIT_LOG_H_
#define QUILLDESK_PLATFORM_KIT_LOG_H_

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace qd {

enum LogLevel : int {
  kLogError = 1,
  kLogWarning = 2,
  kLogInfo = 4,
  kLogDebug = 16,
  kLogTrace = 32,
};

// The pointers and texts are valid for the duration of the handler call; a handler that
// keeps a line copies what it needs.
struct LogLine {
  int level = kLogInfo;
  const char* file = "";      // full source path as the build records it
  const char* function = "";  // bare function name
  int line = 0;
  std::optional<QString> context;  // absent, not empty, when the logger has none
  QString message;
  bool fatal = false;  // set by logFatal: a caught exception, not an ordinary error line
};

// The time stamp a line starts with: the UTC instant `utc` at `offsetFromUtc` seconds, as
// Qt::ISODateWithMs writes it ("2024-03-31T09:15:02.345+02:00", "...Z" at offset 0).
QByteArray logTimestamp(const QDateTime& utc, int offsetFromUtc);

class LumoLog {
 public:
  using Handler = std::function<void(const LogLine&)>;

  static LumoLog& shared();

  void logLevel(int level, const char* file, const char* function, int line,
                const std::optional<QString>& context, const QString& message);
  // Caught exceptions: logged at level 1 with the exception's text, marked fatal.
  void logFatal(const QString& what, const char* file, const char* function, int line,
                const std::optional<QString>& context);

  // Handlers see every line, on the logging thread, outside the logger's lock; a line logged
  // from inside a handler is written but not handed to the handlers again. Returns an id for
  // removeHandler; a line already in flight on another thread may still reach a removed handler.
  int addHandler(Handler handler);
  void removeHandler(int id);

  // Lines below this level (numerically above it) are not written to stderr; the
  // file and the handlers still get them. Default: 4 (info), 32 when QUILLDESK_LOG_ALL is set.
  void setStderrLevel(int level);

  QString logFolder() const;
  QString pathOfCurrentLogFile() const;
  QString pathOfPreviousLogFile() const;

 private:
  LumoLog();
  void dispatch(const LogLine& entry);
  struct Impl;
  Impl* impl_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_LOG_H_
