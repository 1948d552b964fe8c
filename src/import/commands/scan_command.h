// The scan command, run from the shell without a window:
//
//   quilldesk scan --library PKG [--device NAME] [--source flatbed|adf] [--resolution DPI]
//                  [--option NAME=VALUE]...
//
// Each scanned page becomes a document of its own, as from the scanner window. Without
// --device the first scanner found is used. Exit code 0 when all went well, 1 when the
// scan failed (said on stderr; pages scanned before stay imported), 2 for a bad command
// line. Main thread, with a running Qt application.

#ifndef QUILLDESK_IMPORT_COMMANDS_SCAN_COMMAND_H_
#define QUILLDESK_IMPORT_COMMANDS_SCAN_COMMAND_H_

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace qd {

bool isScanCommand(const QStringList& arguments);
int runScanCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
// The entry of main(): nothing when the arguments (without the program name) are no scan command.
std::optional<int> runScanCommandLine(const QStringList& arguments);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_COMMANDS_SCAN_COMMAND_H_
