// The pretty-printed JSON form of the library's small per-file records (the info file and
// the status file): keys sorted by code point, two-space indentation, one member per line,
// `"key" : value`, "/" unescaped, no line break after the closing brace. Every device
// writes these files byte for byte alike.
//
// Thread-safe: pure function.

#ifndef QUILLDESK_SYNC_PRETTY_JSON_H_
#define QUILLDESK_SYNC_PRETTY_JSON_H_

#include "platform/kit/value.h"

#include <QByteArray>

namespace qd {

// Objects and arrays are spread over lines; an empty one stays "{}" or "[]". Scalars are
// written as the compact writer writes them; missing members are left out.
QByteArray prettyJSONBytes(const Value& value);

}  // namespace qd

#endif  // QUILLDESK_SYNC_PRETTY_JSON_H_
