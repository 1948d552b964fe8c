// Whole-file writes and reads of the change log's files inside a library package.
//
// The package usually lies in a folder a cloud drive synchronises, so a reader must never
// see half a file: a write goes to a temporary file beside the target, is synced to disk and
// renamed over it (platform/kit/atomic_file.h), after the folders on the way were made. A
// write that fails leaves the previous file whole.
//
// Thread-safe: no shared state. Both block the calling thread until the file is done; they
// are called from the sync's queues, never the main thread.

#ifndef QUILLDESK_SYNC_COORDINATED_FILE_H_
#define QUILLDESK_SYNC_COORDINATED_FILE_H_

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace qd {

// Writes bytes as the whole file at url, creating missing folders. True once the file is
// durable on disk; false, with the warning "🪵 Error writing file <url>\nError: <why>",
// otherwise.
bool qyWriteData(const QByteArray& bytes, const QUrl& url);

// The whole file at url: empty bytes for an empty file, nothing (without a log line) for a
// missing or unreadable one.
std::optional<QByteArray> qyReadData(const QUrl& url);

}  // namespace qd

#endif  // QUILLDESK_SYNC_COORDINATED_FILE_H_
