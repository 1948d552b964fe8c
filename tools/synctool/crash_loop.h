// The crash loop: a child process edits a library as the application would, with this
// device's sync observer writing its change log, and is killed with SIGKILL at random
// moments, over and over; then verify-log checks that the log survived every kill.
//
// The child notes each transaction file in the package's acknowledgement log
// (kAckLogName, one JSON line per file: client, index and the file's checksum) only after
// the file is durable, so every acknowledged change must be found in the log unchanged.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_CRASH_LOOP_H_
#define QUILLDESK_TOOLS_SYNCTOOL_CRASH_LOOP_H_

#include <QString>

#include <cstdint>

namespace qd::synctool {

inline const QString kAckLogName = QStringLiteral("crash-loop-acks.jsonl");

// Kills `kills` children at random moments (drawn from seed), then lets one child make a
// few edits and close on its own. 0 when every child could be started.
int crashLoop(const QString& packagePath, int kills, uint32_t seed);
// The child: opens the package and edits it; `edits` < 0 edits until killed, else that
// many before it closes the library. 0 on a clean close.
int crashChild(const QString& packagePath, int edits, uint32_t seed);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_CRASH_LOOP_H_
