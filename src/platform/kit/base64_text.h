// Base64 as other programs hand it to us: in links, pasteboards and stored templates.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_PLATFORM_KIT_BASE64_TEXT_H_
#define QUILLDESK_PLATFORM_KIT_BASE64_TEXT_H_

#include <QByteArray>
#include <QString>
#include <optional>

namespace qd {

// Decodes standard and URL-safe base64 ("+/" or "-_"), with or without "=" padding. A blank
// reads as "+", since a "+" in a link often arrives decoded as a blank. Nothing for text
// that is no base64 (another character, a length that leaves a lone character).
std::optional<QByteArray> dataFromCanonicalBase64(QString text);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_KIT_BASE64_TEXT_H_
