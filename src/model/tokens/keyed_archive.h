// Templates as the older version archived them with the platform's keyed archiver: a binary
// property list {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": uid},
// "$objects": ["$null", ...]} whose objects refer to each other by uid (read as
// {"CF$UID": index}, foundation/binary_property_list.h).
//
// Read into the value tree of the JSON form of ledra_data.h, which ledra_data then reads
// under the same rules: an array ({"NS.objects": [uid...]} of class NSArray or
// NSMutableArray) becomes an array; a string (a plain string object, or {"NS.string": text}
// of class NSString or NSMutableString) a string; an object whose class is a token kind of
// vx_token_kinds.h the token object {"class": kind, "title": ..., "key": ..., "option": ...},
// each member that is uid 0 ("$null") or absent left out.
//
// The archive is untrusted: every uid is checked against "$objects", an object that refers
// back to one being read is refused, nesting deeper than 32 objects is refused, each object
// is resolved once however often it is referred to, and any other class or object shape is
// refused with the reason.
//
// Thread-safe: pure functions.

#ifndef QUILLDESK_MODEL_TOKENS_KEYED_ARCHIVE_H_
#define QUILLDESK_MODEL_TOKENS_KEYED_ARCHIVE_H_

#include "platform/kit/value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qd {

// True when the bytes start like a binary property list, the container of keyed archives.
bool looksLikeKeyedArchive(const QByteArray& bytes);
// The root object resolved; nothing (and error, when given) for bytes that are no keyed
// archive or hold something a template cannot.
std::optional<Value> readKeyedArchive(const QByteArray& bytes, QString* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_MODEL_TOKENS_KEYED_ARCHIVE_H_
