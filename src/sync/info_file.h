// The info file `info.json` that identifies a library package, and the package layout.
//
// Package layout (relative to the package folder):
//   info.json                         this file
//   transactions/<clientId>/<n...>    each client's transaction files, numbered paths
//   assets/<clientId>/<n...>          the document files stored by each client
// Each device writes only below its own client id and reads the folders of all others.
// Transaction files carry ".dat" when apiVersion is 3 or more, no extension before.
//
// The info file is written once, when a library is created, and only read afterwards; it
// is pretty-printed with sorted keys (see pretty_json.h). Thread-safe: no state.

#ifndef QUILLDESK_SYNC_INFO_FILE_H_
#define QUILLDESK_SYNC_INFO_FILE_H_

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace qd {

inline constexpr int64_t kInfoFileApiVersion = 3;
inline const QString kWorkspaceTypeLibrary = QStringLiteral("ledra2");
inline const QString kInfoFileName = QStringLiteral("info.json");
inline const QString kTransactionsFolderName = QStringLiteral("transactions");
inline const QString kAssetsFolderName = QStringLiteral("assets");

struct SyncInfoFile {
  int64_t apiVersion = kInfoFileApiVersion;
  QString workspaceId;
  QString workspaceType = kWorkspaceTypeLibrary;
  QString createClientId;
  int64_t createDate = 0;  // whole seconds since 1970 UTC
  std::optional<QString> createDeviceId;
  std::optional<int64_t> contentEncryption;   // reserved; nothing acts on it
  std::optional<int64_t> contentCompression;  // reserved; nothing acts on it

  friend bool operator==(const SyncInfoFile&, const SyncInfoFile&) = default;
};

// The package URL with "info.json" appended; empty for an empty (absent) URL.
QUrl infoFileUrl(const QUrl& libraryUrl);

// Writes a new library's info file at url (the info file itself): apiVersion 3, type
// "ledra2", the creation time of Clock::now() and this device's id. A failure is only
// logged, by writeInfoFile.
void createInfoFile(const QUrl& url, const QString& workspaceId, const QString& clientId);

// Writes info atomically to url; false (and a warning "Error writing file ...") on failure,
// in which case the previous file is untouched.
bool writeInfoFile(const QUrl& url, const SyncInfoFile& info);

// Reads the info file named by url, or by the package url names (any last component other
// than exactly "info.json"). Nothing for an empty URL (silently) and for a missing,
// unreadable or malformed file (with the info line "Error reading file: ..."). The five
// required members must carry their types; optional ones may be missing or null; other
// members are ignored.
std::optional<SyncInfoFile> readInfoFile(const QUrl& url);

}  // namespace qd

#endif  // QUILLDESK_SYNC_INFO_FILE_H_
