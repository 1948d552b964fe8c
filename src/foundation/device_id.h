// The device id: one uid per machine and user account, shared by all libraries, kept in the
// user defaults under "did". New info files name their creating device by it, and
// per-device records of other subsystems are marked with it.
//
// Thread-safe.

#ifndef QUILLDESK_FOUNDATION_DEVICE_ID_H_
#define QUILLDESK_FOUNDATION_DEVICE_ID_H_

#include <QString>

namespace qd {

inline const QString kDeviceIdDefaultsKey = QStringLiteral("did");

// The stored id; made with qyUUID() and stored on first use (or when the stored text is
// empty). Never empty.
QString currentDeviceId();

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_DEVICE_ID_H_
