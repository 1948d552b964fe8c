// The run record: a small file in the application's data folder that a configured process
// keeps open and locked for as long as it lives. A fatal signal appends what it knows (the
// signal, the fault address, raw return addresses) with write(2) alone; a clean exit removes
// the file. A record whose lock is free at a later start was left by a run that ended without
// a clean exit: a crash, or a kill that left no trace of its own (SIGKILL, the OOM killer).
//
// The handlers run on an alternate stack, allocate nothing and take no lock, so they work in
// a process whose heap or stack is what failed. The module list is written at install.

#ifndef QUILLDESK_APP_CRASH_CRASH_RECORD_H_
#define QUILLDESK_APP_CRASH_CRASH_RECORD_H_

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qd {

// What a record of an earlier run tells.
struct PastRun {
  qint64 pid = 0;
  QString release;
  QDateTime start;
  int signal = 0;       // 0 when the run ended without writing a signal part
  QString signalName;   // "SIGSEGV"
  QString faultAddress;  // "0x0"
  QStringList frames;   // raw return addresses, innermost first
  QStringList modules;  // "<load address> <path>", as loaded at install
  QString exception;    // what an uncaught exception said before the abort

  bool endedBySignal() const { return signal != 0; }
  // "11 SIGSEGV at 0x0", or "ended unexpectedly" for a record without a signal part.
  QString summary() const;
};

// Reads the text of a record; nothing when it is not one.
std::optional<PastRun> parseRunRecord(const QByteArray& text);

class CrashRecord {
 public:
  CrashRecord() = delete;

  // Opens and locks a new record in folder for this process (pid, release, start, modules)
  // and installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT and of
  // std::terminate. False, with the reason, when the record cannot be written; then no
  // handler is installed. A second install replaces the first record.
  static bool install(const QString& folder, const QString& release, QString* error = nullptr);
  // The clean exit: restores the previous handlers and removes this process's record.
  static void markCleanExit();
  static bool isInstalled();

  // The records of earlier runs in folder whose lock is free, each read and then removed;
  // records still locked belong to running instances and are left alone. Unreadable
  // records are removed as well and reported as runs that ended unexpectedly.
  static std::vector<PastRun> collectPastRuns(const QString& folder);
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_CRASH_RECORD_H_
