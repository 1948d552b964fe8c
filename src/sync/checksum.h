// The checksum text the library's files are verified by: the SHA-256 digest in base64url
// without "=" padding, always 43 characters. Transaction bodies and asset files both use it,
// so a device can tell a complete file from one a cloud drive delivered in part.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_SYNC_CHECKSUM_H_
#define QUILLDESK_SYNC_CHECKSUM_H_

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qd {

// The checksum text of bytes held in memory, hashed in one pass.
QString checksumText(QByteArrayView bytes);

// The checksum text of a file's content, read through one 1 MiB buffer so that large scans
// are never loaded whole; nothing when the file cannot be opened or a read fails.
std::optional<QString> fileChecksumText(const QString& path);

}  // namespace qd

#endif  // QUILLDESK_SYNC_CHECKSUM_H_
