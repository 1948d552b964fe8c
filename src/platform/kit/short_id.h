// Short random ids for names that only need to differ from their neighbours (temporary
// files, log contexts), not to be unique across devices: those use uids.
//
// Thread-safe.

#ifndef QUILLDESK_PLATFORM_KIT_SHORT_ID_H_
#define QUILLDESK_PLATFORM_KIT_SHORT_ID_H_

#include <QString>

namespace qd {

// Eight upper-case hexadecimal digits from the system's random source ("3F9A2C07").
QString uidShort();

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_SHORT_ID_H_
