// The reset of the recent-imports list: the library stores the time as seconds since 1970 in
// single precision, which near today has steps of 128 seconds.

#ifndef QUILLDESK_WINDOW_RECENT_LIST_H_
#define QUILLDESK_WINDOW_RECENT_LIST_H_

#include <QDateTime>

namespace qd {

// The largest single-precision number of seconds that is not after the instant: rounding up
// would put the threshold after an import made a moment later, which would then be missing.
float recentListResetValue(const QDateTime& now);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_RECENT_LIST_H_
