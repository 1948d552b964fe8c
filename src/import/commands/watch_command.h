// The watched-folder command, run from the shell without a window:
//
//   quilldesk watch --library PKG [--delete-after-import] FOLDER   adds FOLDER and imports it
//   quilldesk watch --library PKG --list                           this device's folders
//   quilldesk watch --library PKG --remove FOLDER
//
// Adding imports what the folder holds and ends; `quilldesk --open PKG` keeps watching.
// Exit code 0 when all went well, 1 when something failed (said on stderr), 2 for a bad
// command line. Main thread, with a running Qt application.

#ifndef QUILLDESK_IMPORT_COMMANDS_WATCH_COMMAND_H_
#define QUILLDESK_IMPORT_COMMANDS_WATCH_COMMAND_H_

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace qd {

bool isWatchCommand(const QStringList& arguments);
int runWatchCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
// The entry of main(): nothing when the arguments (without the program name) are no watch command.
std::optional<int> runWatchCommandLine(const QStringList& arguments);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_COMMANDS_WATCH_COMMAND_H_
