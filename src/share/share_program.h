// The share program's run, apart from its dialog: parse the command line, ask for the note,
// write the package, hand it over.
//
// Main thread.

#ifndef QUILLDESK_SHARE_SHARE_PROGRAM_H_
#define QUILLDESK_SHARE_SHARE_PROGRAM_H_

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace qd {

// The note the user posts, starting from note, for count items; nothing when cancelled.
using AskForNote = std::function<std::optional<QString>(const QString& note, int count)>;

// The exit code: 0 once the application has the package, 1 on a failure (said on err), 2
// for a cancel (nothing written) or a wrong command line. arguments without the program name.
int runShareProgram(const QStringList& arguments, const AskForNote& askForNote, QTextStream& out, QTextStream& err);

}  // namespace qd

#endif  // QUILLDESK_SHARE_SHARE_PROGRAM_H_
