// The command line's side of the scripting service: `quilldesk import …` and `quilldesk
// export …` are handed to the running window process when it owns the bus name and has the
// library open that the command names (or the command names none); everything else runs
// headless as before. Paths are made absolute and "-" is read from standard input here.
//
// Main thread.

#ifndef QUILLDESK_APP_DELEGATE_SCRIPTING_CLIENT_H_
#define QUILLDESK_APP_DELEGATE_SCRIPTING_CLIENT_H_

#include <QDBusConnection>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace qd {

// The exit code of the forwarded command (its result on out, its error on err); nothing when
// the command is not forwarded and is to run headless.
std::optional<int> forwardScriptingCommand(QDBusConnection bus, const QStringList& arguments, QTextStream& out,
                                           QTextStream& err);

}  // namespace qd

#endif  // QUILLDESK_APP_DELEGATE_SCRIPTING_CLIENT_H_
