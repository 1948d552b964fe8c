// The program's command line: `quilldesk --open PKG [--dump-state] [--quit]` opens a
// library package; --dump-state prints its currency and document count, --quit closes it
// and ends the program instead of running on.

#ifndef QUILLDESK_APP_COMMAND_LINE_H_
#define QUILLDESK_APP_COMMAND_LINE_H_

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace qd {

// Whether the arguments name a command that opens no window (help, version, a library opened
// with --quit, a mistake), so it runs on a machine without a display.
bool opensNoWindow(int argc, char** argv);
// Nothing when the arguments can run here; else the refusal to print. The window program
// needs a display; `--open` without `--quit` without one would only keep the library locked.
std::optional<QString> refusalWithoutDisplay(int argc, char** argv);

// Whether the arguments ask for the whole log on stderr (--verbose, with any command).
bool wantsVerboseOutput(int argc, char** argv);

// The exit code: 0 on success, 1 when the package did not open, 2 for a bad command line.
int runCommandLine(QCoreApplication& app);

}  // namespace qd

#endif  // QUILLDESK_APP_COMMAND_LINE_H_
