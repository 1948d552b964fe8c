// The program's command line: `quilldesk --open PKG [--dump-state] [--quit]` opens a
// library package; --dump-state prints its currency and document count, --quit closes it
// and ends the program instead of running on.

#ifndef QUILLDESK_APP_COMMAND_LINE_H_
#define QUILLDESK_APP_COMMAND_LINE_H_

#include <QCoreApplication>

namespace qd {

// The exit code: 0 on success, 1 when the package did not open, 2 for a bad command line.
int runCommandLine(QCoreApplication& app);

}  // namespace qd

#endif  // QUILLDESK_APP_COMMAND_LINE_H_
