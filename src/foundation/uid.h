// Identifiers of records, clients and libraries, and the numbered paths of the files a
// library keeps in great numbers.

#ifndef QUILLDESK_FOUNDATION_UID_H_
#define QUILLDESK_FOUNDATION_UID_H_

#include "platform/kit/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

namespace qd {

// The base-32 alphabet of uids: digits and lower-case letters without i, l, o and s.
inline constexpr char kBase32Alphabet[] = "0123456789abcdefghjkmnpqrtuvwxyz";

// 5 bits per character, most significant first, no padding: n bytes give ceil(8n/5)
// characters, the last group padded with zero bits.
QString base32Encode(const QByteArray& bytes);
// The 16 bytes of a UUID in its storage order.
QByteArray uuidBytes(const QUuid& uuid);
// A new uid: the 26-character base-32 text of a random version-4 UUID.
QString qyUUID();
// Whether text has the form of such a uid: 26 characters of the alphabet.
bool isUid(const QString& text);
// The uid that stands for a name of another system ("MoneyMoney-4711"): the same name gives
// the same uid on every device, so a record brought in twice is found again.
QString uidForName(const QString& name);

// The base-`base` digits of n, most significant first, preceded by their count:
// 1234567 gives 3, 1, 234, 567. n must be >= 0 and base > 1.
QStringList numberedPathComponents(int64_t n, int64_t base = 1000);
// folder/<count>/<digits...>/<last digit><suffix>; creates the folders on the way unless
// doNotCreate. A folder that cannot be created shows up when the file is written.
QUrl numberedFolderURL(const QUrl& folder, int64_t number, bool doNotCreate = false, const QString& suffix = {});

// A file URL for a file reference: a file URL as it is, a text as a path. Bookmark data
// (bytes) has no form on this platform: it is logged as a failed resolution. Anything
// else, web URLs included, gives nothing.
std::optional<QUrl> qyFileURL(const Value& reference);
// The path of a file URL, a text as it is; nothing for anything else.
std::optional<QString> qyFilePath(const Value& reference);

// A two-way binding to an optional text as the text fields of settings forms need it:
// reading gives the empty text for none, writing stores exactly what was written.
struct OptionalTextBinding {
  std::function<std::optional<QString>()> get;
  std::function<void(const std::optional<QString>&)> set;
};
struct TextBinding {
  std::function<QString()> get;
  std::function<void(const QString&)> set;
};
TextBinding orEmpty(OptionalTextBinding binding);

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_UID_H_
