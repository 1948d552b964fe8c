// The system's JSON text: one writer whose output is byte-exact and stable, and one
// reader that keeps every number exact.
//
// Change records, checksummed transaction lines, the pasteboard exchange, the script
// bridge and the stored JSON attributes of records all depend on equal values giving
// equal bytes, so every JSON text the system writes comes from stableJSONString.

#ifndef QUILLDESK_FOUNDATION_JSON_H_
#define QUILLDESK_FOUNDATION_JSON_H_

#include "platform/kit/value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qd {

// Compact JSON: no blanks or line breaks, object entries sorted as whole "key":value texts
// by code point (after canonical composition), strings escaped as quotedJSONString does,
// bytes as unpadded base64url, URLs as their absolute text, Decimals and integers in
// plain notation, doubles in their shortest round-trip text. Bool and the number 1 stay
// apart. Missing and null both write null. Never fails.
QString stableJSONString(const Value& value);
// The same text as UTF-8 bytes, without the detour through QString.
QByteArray stableJSONBytes(const Value& value);
// The same bytes appended to out, for writers that put a text together piece by piece.
void appendStableJSON(QByteArray& out, const Value& value);

// A string literal with its quotation marks: only the quotation mark, the reverse
// solidus and characters below U+0020 are escaped; "/" and non-ASCII stay as they are.
QString quotedJSONString(const QString& text);

// Base64url (RFC 4648 §5) without "=" padding, as bytes are written in JSON.
QString base64UrlString(const QByteArray& bytes);

// The value reduced to what plain JSON can hold: nulls dropped from arrays and objects,
// bytes as base64url text, URLs as text. Missing and null give missing.
Value jsonCompatibleValue(const Value& value);

// The JSON text of an array or object (sorted keys, unescaped slashes); nothing for
// anything else, since only containers are valid JSON documents here.
std::optional<QString> jsonSerializedString(const Value& value);

// The deepest nesting the reader takes; a value deeper in is refused.
inline constexpr int kJSONMaxDepth = 512;

struct JSONParseError {
  QString message;
  qsizetype offset = 0;  // byte offset into the input
};

// Reads one JSON value (RFC 8259). Integers that fit 64 bits become Int; every other
// number becomes a Decimal read from its lexeme, so "12.50" reads back as exactly 12.5
// (a number beyond Decimal's range becomes a Double). Strings are UTF-8; surrogate pairs
// in \u escapes are joined. Nesting deeper than 512 levels is refused.
std::optional<Value> parseJSON(const QByteArray& utf8, JSONParseError* error = nullptr);
std::optional<Value> parseJSON(const QString& text, JSONParseError* error = nullptr);
// The one value at the start of the bytes, read as parseJSON reads it when it stands `depth`
// containers deep in a document; *length is set to the bytes it took and what follows is
// left alone. For readers that take a document too large to hold apart piece by piece.
std::optional<Value> parseJSONValue(QByteArrayView utf8, int depth, qsizetype* length, JSONParseError* error = nullptr);

// Reads many documents of one source (the record lines of a change file) each as parseJSON
// reads it; the object keys the documents repeat are made once and shared between them.
class JSONDocumentReader {
 public:
  std::optional<Value> parse(QByteArrayView utf8, JSONParseError* error = nullptr);

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view spelling) const { return std::hash<std::string_view>{}(spelling); }
  };
  using Keys = std::unordered_map<std::string, QString, KeyHash, std::equal_to<>>;

 private:
  Keys keys_;  // by their bytes in the documents
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_JSON_H_
