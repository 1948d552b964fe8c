// The clipboard and drag formats the library writes and accepts, and the encoding of its own
// item format. Header-only, so that every drop target (the library window, the sidebar) tests
// a drop with the same lists without linking the import.
//
// The own format comes in three generations; each is one JSON object, carried as its UTF-8
// stableJSONString text under the format's name. Receivers read only the third. The type
// names of the accepted lists are those other applications use; linuxFormat() gives the
// QMimeData format each one arrives as here.

#ifndef QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_TYPES_H_
#define QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_TYPES_H_

#include "foundation/json.h"
#include "platform/kit/value.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <optional>

namespace qd {

inline const QString kOwnPasteboardType = QStringLiteral("com.orvane.ledra.pasteboard");
inline const QString kOwnPasteboardType2 = QStringLiteral("com.orvane.ledra.pasteboard.2");
inline const QString kOwnPasteboardType3 = QStringLiteral("com.orvane.ledra.pasteboard.3");
inline const QString kGrandTotalPasteboardType = QStringLiteral("com.mediaatelier.GrandTotal.interchangeRecords");
inline const QString kMoneyMoneyPasteboardType = QStringLiteral("com.moneymoney-app.pasteboard");
// Promises of files: nothing on Linux offers them, the intake of promised files waits for them.
inline const QString kPromisedFileUrlPasteboardType = QStringLiteral("com.apple.pasteboard.promised-file-url");
inline const QString kPromiseContentsPasteboardType = QStringLiteral("NSPromiseContentsPboardType");
inline const QString kFilesPromisePasteboardType = QStringLiteral("Apple files promise pasteboard type");

inline const QString kUriListFormat = QStringLiteral("text/uri-list");
inline const QString kPdfFormat = QStringLiteral("application/pdf");
inline const QString kMailFormat = QStringLiteral("message/rfc822");
// What file managers read on paste: "copy", then one file URL per line.
inline const QString kGnomeCopiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");

// An own item as it is stored on the clipboard.
inline QByteArray encodeOwnItem(const Value& object) { return stableJSONBytes(object); }
// The object of an own item; nothing for bytes that are no JSON object.
inline std::optional<Value> decodeOwnItem(const QByteArray& bytes) {
  std::optional<Value> value = parseJSON(bytes);
  if (!value || !value->isObject()) return std::nullopt;
  return value;
}

// The types a document's PDF view accepts, in their order.
inline const QStringList& acceptedFileTypes() {
  static const QStringList types{QStringLiteral("NSFilenamesPboardType"), QStringLiteral("Apple URL pasteboard type"),
                                 kFilesPromisePasteboardType, kPromiseContentsPasteboardType,
                                 QStringLiteral("com.apple.mail.email"), QStringLiteral("com.adobe.pdf"),
                                 QStringLiteral("public.url")};
  return types;
}

// The types the library accepts, in their order. The older own generations and bare images
// are not among them.
inline const QStringList& acceptedTypes() {
  static const QStringList types{kOwnPasteboardType3,
                                 kMoneyMoneyPasteboardType,
                                 kGrandTotalPasteboardType,
                                 QStringLiteral("NSFilenamesPboardType"),
                                 QStringLiteral("Apple URL pasteboard type"),
                                 kFilesPromisePasteboardType,
                                 kPromiseContentsPasteboardType,
                                 QStringLiteral("com.adobe.pdf"),
                                 QStringLiteral("com.apple.mail.email"),
                                 QStringLiteral("public.url")};
  return types;
}

// The QMimeData format a type arrives as: file names and URLs as a URI list, PDF and mail by
// their MIME types, every other type under its own name.
inline QString linuxFormat(const QString& type) {
  if (type == QLatin1String("NSFilenamesPboardType") || type == QLatin1String("Apple URL pasteboard type") ||
      type == QLatin1String("public.url"))
    return kUriListFormat;
  if (type == QLatin1String("com.adobe.pdf")) return kPdfFormat;
  if (type == QLatin1String("com.apple.mail.email")) return kMailFormat;
  return type;
}

// The formats of the types, each once, in the order of the types.
inline QStringList linuxFormats(const QStringList& types) {
  QStringList formats;
  for (const QString& type : types)
    if (!formats.contains(linuxFormat(type))) formats << linuxFormat(type);
  return formats;
}

inline bool offersOneOfTypes(const QMimeData& data, const QStringList& types) {
  for (const QString& type : types)
    if (data.hasFormat(linuxFormat(type))) return true;
  return false;
}

inline bool containsSupportedType(const QMimeData& data) { return offersOneOfTypes(data, acceptedTypes()); }
inline bool containsSupportedFileType(const QMimeData& data) { return offersOneOfTypes(data, acceptedFileTypes()); }

}  // namespace qd

#endif  // QUILLDESK_IMPORT_PASTEBOARD_PASTEBOARD_TYPES_H_
