// verify-log: checks a package's change log as the crash loop leaves it. Every client's
// transaction files have the indexes 0, 1, 2... without a gap, and each decodes; this
// device's status counts no file that is missing; and every file the crash loop's children
// acknowledged is there with the bytes it had when it was acknowledged (none overwritten).

#ifndef QUILLDESK_TOOLS_SYNCTOOL_VERIFY_LOG_H_
#define QUILLDESK_TOOLS_SYNCTOOL_VERIFY_LOG_H_

#include <QString>

namespace qd::synctool {

// 0 when the log is sound; 1, with each fault on stderr, otherwise.
int verifyLog(const QString& packagePath);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_VERIFY_LOG_H_
