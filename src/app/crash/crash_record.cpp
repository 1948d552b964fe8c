/*
 * Keeps a locked record file while the process runs and reads the records that earlier runs left
 * behind. install writes the header and sets the handlers; onTerminate adds the exception's text
 * and aborts, and onFatalSignal adds signal, address and frames. markCleanExit undoes it all. The
 * lock is what tells a living run from a dead one, as the kernel drops it when the process ends.
 * The handlers work on globals, so these have to be ready before the handlers are set.
 */
#include "app/crash/crash_record.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <unistd.h>

namespace qd {

namespace {

// The position in this list is also the index into gPreviousActions, for saving as well as
// restoring.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
constexpr int kMaxFrames = 64;
// collectPastRuns looks for this suffix alone, so a record still named .new stays unseen.
constexpr char kRecordSuffix[] = ".run";

// State the handlers read: plain memory set up before they are installed.
int gRecordFd = -1;
// Needed to remove the record on a clean exit and to recognise it while collecting.
std::string gRecordPath;
struct sigaction gPreviousActions[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
bool gInstalled = false;
// Lets the handler run after a stack overflow, when the normal stack has no room left for it.
alignas(16) char gAlternateStack[64 * 1024];

// Returns string literals, so the signal handler can call it without allocating.
const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
  }
}

// Async-signal-safe output: write(2) on the open record, retried on interruption.
void writeRaw(const char* text, size_t length) {
  // write may take only part of the text; the pointer then moves on and the rest follows. Any
  // other error ends the attempt silently, since a crashing process has nobody to tell.
  while (length > 0) {
    const ssize_t written = ::write(gRecordFd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void writeText(const char* text) { writeRaw(text, std::strlen(text)); }

void writeHex(uintptr_t value) {
  // Room for 0x and two digits a byte, 18 characters with 8-byte pointers. The digits are filled
  // in from the end: 0x2a stores a, then 2, then the prefix. The do loop runs at least once, so
  // zero becomes 0x0.
  char buffer[2 + 2 * sizeof(uintptr_t)];
  int position = sizeof(buffer);
  do {
    buffer[--position] = "0123456789abcdef"[value & 0xf];
    value >>= 4;
  } while (value != 0);
  buffer[--position] = 'x';
  buffer[--position] = '0';
  writeRaw(buffer + position, sizeof(buffer) - static_cast<size_t>(position));
}

void writeDecimal(int value) {
  char buffer[12];
  int position = sizeof(buffer);
  const bool negative = value < 0;
  // Negated as unsigned because the smallest int has no positive counterpart. Its text,
  // -2147483648, takes 11 of the 12 characters.
  unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    buffer[--position] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) buffer[--position] = '-';
  writeRaw(buffer + position, sizeof(buffer) - static_cast<size_t>(position));
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
  // A second fault while writing (the record's own code failing) must not loop.
  static volatile sig_atomic_t entered = 0;
  if (!entered && gRecordFd >= 0) {
    entered = 1;
    writeText("signal ");
    writeDecimal(signal);
    writeText(" ");
    writeText(signalName(signal));
    writeText("\naddress ");
    writeHex(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr));
    writeText("\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) {
      writeText("frame ");
      writeHex(reinterpret_cast<uintptr_t>(frames[i]));
      writeText("\n");
    }
    // Closes the signal part; parseRunRecord has no use for the line and passes over it.
    writeText("end\n");
    ::fsync(gRecordFd);
  }
  // The process still dies of the signal, so a shell sees 128 + signal.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // The signal is blocked while its own handler runs, so the raised one waits and strikes with the
  // default action on return. For SIGSEGV, number 11, a shell then sees 139.
  raise(signal);
}

// One line of text: the exception's words may hold line breaks.
std::string oneLine(std::string text) {
  // The record is read line by line, so a message holding a line break followed by "signal 9"
  // would otherwise be taken for a signal entry.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void onTerminate() {
  std::string what = "unknown exception";
  // Empty when std::terminate was called with no exception being handled. Otherwise rethrowing is
  // the way to get at the type and its text.
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& exception) {
      what = exception.what();
    } catch (...) {
      what = "exception of an unknown type";
    }
  } else {
    what = "std::terminate without an exception";
  }
  if (gRecordFd >= 0) {
    const std::string line = "exception " + oneLine(what) + "\n";
    writeRaw(line.data(), line.size());
  }
  std::abort();  // the SIGABRT handler adds the signal part
}

// Called by dl_iterate_phdr for each loaded object; returning 0 asks for the next one. The load
// address makes the raw frames usable in a later process: frame 0x7f0000001234 in a module loaded
// at 0x7f0000000000 is offset 0x1234.
int appendModule(dl_phdr_info* info, size_t, void* text) {
  auto* lines = static_cast<QByteArray*>(text);
  QByteArray name = info->dlpi_name ? QByteArray(info->dlpi_name) : QByteArray();
  // The main program is listed with an empty name, so its path comes from /proc. readlink adds no
  // terminating zero, hence the explicit length.
  if (name.isEmpty()) {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    name = length > 0 ? QByteArray(path, static_cast<int>(length)) : QByteArrayLiteral("?");
  }
  lines->append("module 0x" + QByteArray::number(static_cast<qulonglong>(info->dlpi_addr), 16) + ' ' +
                name + '\n');
  return 0;
}

// The first line is the mark by which parseRunRecord knows a record. Line breaks in the release
// are replaced so that it stays one entry.
QByteArray recordHeader(const QString& release) {
  QByteArray text = "quilldesk-run 1\npid " + QByteArray::number(static_cast<qint64>(::getpid())) +
                    "\nrelease " + release.toUtf8().replace('\n', ' ') + "\nstart " +
                    QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + '\n';
  dl_iterate_phdr(&appendModule, &text);
  return text;
}

void restoreHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i], &gPreviousActions[i], nullptr);
  std::set_terminate(gPreviousTerminate);
}

void closeRecord(bool remove) {
  if (gRecordFd < 0) return;
  // Removed before the descriptor is closed: closing frees the lock, and a collecting process must
  // not find the name unlocked and report a crash.
  if (remove) ::unlink(gRecordPath.c_str());
  ::close(gRecordFd);
  gRecordFd = -1;
}

}  // namespace

QString PastRun::summary() const {
  if (!endedBySignal()) return QStringLiteral("ended unexpectedly");
  QString text = QStringLiteral("%1 %2").arg(signal).arg(signalName);
  if (!faultAddress.isEmpty()) text += QStringLiteral(" at ") + faultAddress;
  return text;
}

// Only the first words are required. Unknown keys are ignored and missing ones keep their
// defaults, so a record cut off in mid-crash still yields what was written.
std::optional<PastRun> parseRunRecord(const QByteArray& text) {
  if (!text.startsWith("quilldesk-run ")) return std::nullopt;
  PastRun run;
  for (const QByteArray& line : text.split('\n')) {
    const qsizetype blank = line.indexOf(' ');
    const QByteArray key = blank < 0 ? line : line.left(blank);
    const QString value = blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1));
    if (key == "pid") {
      run.pid = value.toLongLong();
    } else if (key == "release") {
      run.release = value;
    } else if (key == "start") {
      run.start = QDateTime::fromString(value, Qt::ISODateWithMs);
    } else if (key == "module") {
      run.modules.append(value);
    } else if (key == "exception") {
      run.exception = value;
    } else if (key == "signal") {
      // "11 SIGSEGV" splits into 11 and the name. Without a blank nameStart is -1, and left(-1)
      // returns the whole text, so the number is still read.
      const qsizetype nameStart = value.indexOf(QLatin1Char(' '));
      run.signal = value.left(nameStart).toInt();
      run.signalName = nameStart < 0 ? QString() : value.mid(nameStart + 1);
    } else if (key == "address") {
      run.faultAddress = value;
    } else if (key == "frame") {
      run.frames.append(value);
    }
  }
  return run;
}

bool CrashRecord::install(const QString& folder, const QString& release, QString* error) {
  // The old handlers must be back first, or our own would be saved as the previous ones and could
  // not be undone. If this second install then fails, the first record is already gone.
  if (gInstalled) markCleanExit();
  auto fail = [&](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("cannot create %1").arg(folder));
  // Written and locked under a temporary name first, so a collecting process never finds
  // an unlocked record of a run that has only just begun.
  const QString base = QStringLiteral("%1/%2-%3").arg(folder).arg(::getpid()).arg(
      QDateTime::currentMSecsSinceEpoch());
  const QByteArray temporary = QFile::encodeName(base + QStringLiteral(".new"));
  const QByteArray final = QFile::encodeName(base + QLatin1String(kRecordSuffix));
  // Readable by the user alone. O_CLOEXEC matters for the lock: a started program that inherited
  // the descriptor would hold the lock after this process has died.
  const int fd = ::open(temporary.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(QStringLiteral("cannot create the run record: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
  // The lock belongs to the open file, not to its name, so it survives the rename.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(temporary.constData(), final.constData()) != 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(temporary.constData());
    return fail(QStringLiteral("cannot lock the run record: %1").arg(reason));
  }
  // Set before the header is written because writeRaw sends to this descriptor.
  gRecordFd = fd;
  gRecordPath = final.toStdString();
  const QByteArray header = recordHeader(release);
  writeRaw(header.constData(), static_cast<size_t>(header.size()));

  // backtrace() loads its unwinder on first use, which allocates: do that now, not in the handler.
  void* primer[2];
  backtrace(primer, 2);

  stack_t stack{};
  stack.ss_sp = gAlternateStack;
  stack.ss_size = sizeof(gAlternateStack);
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = &onFatalSignal;
  // SA_SIGINFO selects the handler form that receives the fault address, SA_ONSTACK runs it on the
  // stack registered above.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i], &action, &gPreviousActions[i]);
  gPreviousTerminate = std::set_terminate(&onTerminate);
  gInstalled = true;
  return true;
}

void CrashRecord::markCleanExit() {
  if (!gInstalled) return;
  // Handlers go first, so that none of ours is in place when the record is closed. A later fault
  // goes to the previous ones.
  restoreHandlers();
  closeRecord(true);
  gInstalled = false;
}

bool CrashRecord::isInstalled() { return gInstalled; }

std::vector<PastRun> CrashRecord::collectPastRuns(const QString& folder) {
  std::vector<PastRun> runs;
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral("*") + QLatin1String(kRecordSuffix)}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    // The path keeps its text after a clean exit, so the descriptor is tested as well to tell that
    // the record is still in use.
    if (path.toStdString() == gRecordPath && gRecordFd >= 0) continue;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // a running instance holds it
      ::close(fd);
      continue;
    }
    // Reading stops once 4 << 20, that is 4194304, bytes are held, so an oversized file cannot
    // fill the memory.
    QByteArray text;
    char buffer[8192];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof(buffer))) > 0 && text.size() < (4 << 20)) text.append(buffer, got);
    ::unlink(path.constData());
    ::close(fd);
    runs.push_back(parseRunRecord(text).value_or(PastRun{}));
  }
  return runs;
}

}  // namespace qd
