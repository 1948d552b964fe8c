// Asset URLs: the text that names a stored document file of a library and says what it must
// contain, e.g. asset:///7bk3/12/Invoice%2012.pdf?t=application/pdf&s=512&d=<checksum>:
// the client that stored it, that client's asset index, the percent-encoded file name
// (which may hold slashes), then the MIME type `t`, the size `s` and the checksum `d`.
// Change records carry these texts, so every device learns where a file lies and what it
// must hold; the duplicate cache keys on size and checksum.
//
// The parser works on the text itself, not through QUrl, whose decoding and normalising
// differ from what other devices write and read. Thread-safe: pure functions apart from
// reading files and logging.

#ifndef QUILLDESK_SYNC_ASSET_URL_H_
#define QUILLDESK_SYNC_ASSET_URL_H_

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace qd {

inline const QString kDefaultMimeType = QStringLiteral("application/octet-stream");

struct AssetFileInfo {
  int64_t size = 0;
  QString type = kDefaultMimeType;
  QString name;      // may be empty
  QString checksum;  // checksumText of the content; empty when it could not be read

  friend bool operator==(const AssetFileInfo&, const AssetFileInfo&) = default;
};

struct AssetInfo {
  QString clientId;  // never empty
  int64_t index = 0;
  int64_t size = 0;
  QString type = kDefaultMimeType;
  QString checksum;  // may be empty
  QString name;      // may be empty and may contain "/"

  friend bool operator==(const AssetInfo&, const AssetInfo&) = default;
};

QString assetUrl(const QString& clientId, int64_t index, const AssetFileInfo& info);
QString assetUrlFromAssetInfo(const AssetInfo& info);

// The parts of an asset URL; nothing for an absent or invalid text. Rejections of a valid
// URL are logged as warnings: "Expected protocol 'asset', found '<scheme>'",
// "only <n> parts found", "clientId is missing", "index is missing or wrong type",
// "Size is missing!", "Checksum is missing!". Any host is ignored; a path beginning with
// "//" loses its first two pieces.
std::optional<AssetInfo> assetInfoFromAssetUrl(const std::optional<QString>& text);

// Facts of bytes held in memory; no type gives application/octet-stream, no name "".
AssetFileInfo assetFileInfo(const QByteArray& data, const std::optional<QString>& type = std::nullopt,
                            const std::optional<QString>& name = std::nullopt);
// Facts of a file: MIME type from its name and content, last path component, size (0 when
// unreadable) and streamed checksum (empty when unreadable).
AssetFileInfo assetFileInfo(const QUrl& fileUrl);
// The checksum of a file's content, read in 1 MiB chunks; "" when it cannot be read.
QString assetChecksum(const QUrl& fileUrl);

}  // namespace qd

#endif  // QUILLDESK_SYNC_ASSET_URL_H_
