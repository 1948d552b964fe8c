// Reading the query part of URLs that other programs and our own links make.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_PLATFORM_KIT_URL_QUERY_H_
#define QUILLDESK_PLATFORM_KIT_URL_QUERY_H_

#include <QString>
#include <map>

namespace qd {

// "a=1&b=x%20y" to {a: "1", b: "x y"}: names and values percent-decoded, a leading "?"
// ignored, an item without "=" has the empty value, a later item replaces an earlier one of
// the same name. A "+" stays "+": base64 payloads carry it unescaped.
std::map<QString, QString> parseQuery(const QString& query);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_URL_QUERY_H_
