/*
 * Turns the facts of a stored file into an asset URL text and such a text back into its parts.
 * Both public builders meet in buildAssetUrl, which encodes name, type and checksum. Reading runs
 * the other way: splitUrl checks the characters and cuts the still encoded text, then
 * parseAssetUrl decodes the pieces and checks them in a fixed order, so the first part that fails
 * decides the warning assetInfoFromAssetUrl logs. The assetFileInfo overloads gather the facts a
 * URL is built from.
 */
#include "sync/asset_url.h"

#include "foundation/logger.h"
#include "sync/checksum.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

#include <cctype>
#include <map>

namespace qd {

namespace {

// Besides the unreserved letters, digits and "-._~", which are never encoded.
const QByteArray kPathAllowed = QByteArrayLiteral("!$&'()*+,/:=@");
// Unlike the path set this holds "?", which cannot be misread here because splitUrl cuts at the
// first one. "#" is in neither set: left bare, it would start a fragment and cut off the rest.
const QByteArray kQueryAllowed = QByteArrayLiteral("!$&'()*+,/:;=?@");

// Escapes stand for UTF-8 bytes, so one character can give several: "é" becomes "%C3%A9". The
// result is plain ASCII, which Latin-1 reads back unchanged.
QString percentEncoded(const QString& text, const QByteArray& allowed) {
  return QString::fromLatin1(text.toUtf8().toPercentEncoding(allowed));
}

QString percentDecoded(QStringView text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8())); }

// The pieces of a URL text as RFC 3986 splits them; each part absent when its delimiter is.
struct UrlParts {
  std::optional<QString> scheme;
  QString path;  // still percent-encoded
  std::optional<QString> query;
};

bool isSchemeCharacter(QChar c, bool first) {
  if (c.unicode() > 0x7F) return false;
  if (c.isLetter()) return true;
  return !first && (c.isDigit() || c == u'+' || c == u'-' || c == u'.');
}

bool isHex(QChar c) { return c.unicode() < 0x80 && std::isxdigit(static_cast<unsigned char>(c.unicode())); }

// Characters a URL may hold as they are; anything else must be percent-encoded.
bool isUrlCharacter(QChar c) {
  static const QString kAllowed = QStringLiteral("-._~:/?#[]@!$&'()*+,;=");
  return c.unicode() < 0x80 && (c.isLetterOrNumber() || kAllowed.contains(c));
}

// Nothing for text that is no URL: a stray character, a broken percent escape, a second
// "#", brackets outside the host, or a colon in the first piece of a scheme-less text.
std::optional<UrlParts> splitUrl(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'%') {
      // For a trailing "%4", i + 2 equals the size and the text is refused; "%41" just fits.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
      i += 2;
    } else if (!isUrlCharacter(text[i])) {
      return std::nullopt;
    }
  }
  const qsizetype fragmentStart = text.indexOf(u'#');
  if (fragmentStart >= 0 && text.indexOf(u'#', fragmentStart + 1) >= 0) return std::nullopt;
  // The fragment is dropped here, so a URL with one reads like the same URL without it.
  QStringView rest = QStringView(text).first(fragmentStart >= 0 ? fragmentStart : text.size());

  UrlParts parts;
  // A colon before any "/" or "?" ends the scheme.
  qsizetype colon = 0;
  while (colon < rest.size() && rest[colon] != u':' && rest[colon] != u'/' && rest[colon] != u'?') ++colon;
  if (colon < rest.size() && rest[colon] == u':') {
    const QStringView scheme = rest.first(colon);
    // A colon found by the scan must end a scheme, so ":x" and "1a:x" make the whole text invalid
    // instead of being read as paths.
    if (scheme.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < scheme.size(); ++i) {
      if (!isSchemeCharacter(scheme[i], i == 0)) return std::nullopt;
    }
    parts.scheme = scheme.toString();
    rest = rest.sliced(colon + 1);
  }
  if (const qsizetype queryStart = rest.indexOf(u'?'); queryStart >= 0) {
    parts.query = rest.sliced(queryStart + 1).toString();
    rest = rest.first(queryStart);
  }
  if (rest.startsWith(u"//")) {
    const qsizetype authorityEnd = rest.indexOf(u'/', 2);
    rest = authorityEnd >= 0 ? rest.sliced(authorityEnd) : QStringView();
  }
  // Brackets belong to an IP literal host only, which the authority held.
  if (rest.contains(u'[') || rest.contains(u']') || (parts.query && (parts.query->contains(u'[') ||
                                                                     parts.query->contains(u']')))) {
    return std::nullopt;
  }
  parts.path = rest.toString();
  return parts;
}

// A decimal integer: an optional sign, then digits only, within 64 bits.
std::optional<int64_t> decimalInteger(const QString& text) {
  const qsizetype digitsStart = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
  if (digitsStart == text.size()) return std::nullopt;
  for (qsizetype i = digitsStart; i < text.size(); ++i) {
    // toLongLong alone would also accept white space around the number.
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
  }
  bool ok = false;
  // The digits are already checked, so ok turns false for overflow, as with 9223372036854775808,
  // one past the largest value.
  const qlonglong value = text.toLongLong(&ok);
  return ok ? std::optional<int64_t>(value) : std::nullopt;
}

// Query items in their order: "k=v" stores v under k (the last one wins), a bare "k"
// removes k. Plus signs stay plus signs.
std::map<QString, QString> queryTable(const QString& query) {
  std::map<QString, QString> table;
  // Splitting comes before decoding, so an escaped "%26" stays inside its value instead of
  // starting a new item.
  for (const QString& item : query.split(u'&')) {
    const qsizetype equals = item.indexOf(u'=');
    if (equals < 0) {
      table.erase(percentDecoded(item));
    } else {
      // The first "=" separates, so "d=ab=" stores "ab=" under "d".
      table[percentDecoded(QStringView(item).first(equals))] = percentDecoded(QStringView(item).sliced(equals + 1));
    }
  }
  return table;
}

// Fails in two ways: text that is no URL returns nothing and leaves the rejection untouched, while
// a valid URL that is no asset URL also sets the reason. The caller logs on that difference.
std::optional<AssetInfo> parseAssetUrl(const QString& text, QString* rejection) {
  const std::optional<UrlParts> url = splitUrl(text);
  if (!url) return std::nullopt;
  if (url->scheme != QStringLiteral("asset")) {
    *rejection = QStringLiteral("Expected protocol 'asset', found '%1'").arg(url->scheme.value_or(QString()));
    return std::nullopt;
  }
  // Decoding before the split makes "%2F" a separator like "/". For a name this changes nothing,
  // since its pieces are joined with "/" again below.
  QString path = percentDecoded(url->path);
  if (path.startsWith(QStringLiteral("//"))) {
    // "//x/y/7bk3/12/a.pdf" becomes "/7bk3/12/a.pdf".
    path = QLatin1Char('/') + path.split(u'/', Qt::SkipEmptyParts).mid(2).join(u'/');
  }
  const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
  if (pieces.size() < 2) {
    *rejection = QStringLiteral("only %1 parts found").arg(pieces.size());
    return std::nullopt;
  }
  AssetInfo info;
  info.clientId = pieces[0];
  if (info.clientId.isEmpty()) {
    *rejection = QStringLiteral("clientId is missing");
    return std::nullopt;
  }
  const std::optional<int64_t> index = decimalInteger(pieces[1]);
  if (!index) {
    *rejection = QStringLiteral("index is missing or wrong type");
    return std::nullopt;
  }
  info.index = *index;
  // With just two pieces the list is empty and so is the name, which is allowed.
  info.name = pieces.mid(2).join(u'/');

  const std::map<QString, QString> query = url->query ? queryTable(*url->query) : std::map<QString, QString>();
  const auto size = query.find(QStringLiteral("s"));
  // An absent size and one that is no integer end in the same rejection.
  const std::optional<int64_t> sizeValue = size != query.end() ? decimalInteger(size->second) : std::nullopt;
  if (!sizeValue) {
    *rejection = QStringLiteral("Size is missing!");
    return std::nullopt;
  }
  info.size = *sizeValue;
  // Without "t" the default type of AssetInfo stays; "t=" sets an empty type.
  if (const auto type = query.find(QStringLiteral("t")); type != query.end()) info.type = type->second;
  const auto checksum = query.find(QStringLiteral("d"));
  // The key must be there but its value may be empty: a URL built for an unreadable file ends in
  // "&d=" and still parses.
  if (checksum == query.end()) {
    *rejection = QStringLiteral("Checksum is missing!");
    return std::nullopt;
  }
  info.checksum = checksum->second;
  return info;
}

QString buildAssetUrl(const QString& clientId, int64_t index, const QString& name, const QString& type,
                      int64_t size, const QString& checksum) {
  // The texts go through a single arg call on purpose. Chained calls would search the already
  // inserted text again and take an escape such as "%20" for a place marker.
  return QStringLiteral("asset:///%1/%2/%3?t=%4&s=%5&d=%6")
      .arg(clientId, QString::number(index), percentEncoded(name, kPathAllowed), percentEncoded(type, kQueryAllowed),
           QString::number(size), percentEncoded(checksum, kQueryAllowed));
}

}  // namespace

QString assetUrl(const QString& clientId, int64_t index, const AssetFileInfo& info) {
  return buildAssetUrl(clientId, index, info.name, info.type, info.size, info.checksum);
}

QString assetUrlFromAssetInfo(const AssetInfo& info) {
  return buildAssetUrl(info.clientId, info.index, info.name, info.type, info.size, info.checksum);
}

std::optional<AssetInfo> assetInfoFromAssetUrl(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString rejection;
  std::optional<AssetInfo> info = parseAssetUrl(*text, &rejection);
  if (!rejection.isEmpty()) LumoLogger::log().warn(rejection);
  return info;
}

AssetFileInfo assetFileInfo(const QByteArray& data, const std::optional<QString>& type,
                            const std::optional<QString>& name) {
  return AssetFileInfo{data.size(), type.value_or(kDefaultMimeType), name.value_or(QString()), checksumText(data)};
}

AssetFileInfo assetFileInfo(const QUrl& fileUrl) {
  const QString path = fileUrl.toLocalFile();
  const QFileInfo file(path);
  AssetFileInfo info;
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(file);
  // An unrecognised file keeps the default already set in AssetFileInfo.
  if (mime.isValid() && !mime.isDefault()) info.type = mime.name();
  info.name = fileUrl.fileName();
  info.checksum = assetChecksum(fileUrl);
  info.size = file.exists() ? file.size() : 0;
  return info;
}

QString assetChecksum(const QUrl& fileUrl) { return fileChecksumText(fileUrl.toLocalFile()).value_or(QString()); }

}  // namespace qd
