// Qt's own diagnostics (qDebug, qInfo, qWarning, qCritical of the toolkit and its modules)
// written to the log like every other line, instead of straight to stderr.
//
// For a command run from a shell: its stderr carries what concerns the command's work, and
// the toolkit's warnings are details of the machine it runs on (the web engine's "No suitable
// graphics backend found" without a display, say), so they go to the log at info level; its
// critical and fatal messages stay a warning and an error. --verbose shows them all.

#ifndef QUILLDESK_PLATFORM_KIT_QT_MESSAGES_H_
#define QUILLDESK_PLATFORM_KIT_QT_MESSAGES_H_

#include <QtGlobal>

namespace qd {

// Installs the handler; before the first Qt message that should reach the log.
void logQtMessages();

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_QT_MESSAGES_H_
