// Binary property lists ("bplist00"), the form in which older libraries often kept their
// settings files and the keyed archiver wrote its archives: null, Booleans, integers, reals,
// dates, data, ASCII and UTF-16 strings, arrays, sets (read as arrays), dicts with string
// keys and archiver uids, read into values. A uid (an index into an archive's "$objects")
// reads as the object {"CF$UID": index}, its usual textual form; model/tokens/keyed_archive.h
// resolves them.
//
// The file is untrusted: every offset, count and reference is checked against the bytes
// before use, references that lead back to an object being read are refused, nesting
// deeper than 256 levels is refused, and each object is decoded once however often it is
// referenced, so that neither a loop nor a fan of shared objects can run away.
// Thread-safe: pure functions.

#ifndef QUILLDESK_FOUNDATION_BINARY_PROPERTY_LIST_H_
#define QUILLDESK_FOUNDATION_BINARY_PROPERTY_LIST_H_

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/kit/value.h"

namespace qd {

// The one member of the object a uid reads as.
inline const QString kPropertyListUidKey = QStringLiteral("CF$UID");

// True when the bytes start like a binary property list.
bool isBinaryPropertyList(const QByteArray& bytes);
// The top-level value; nothing (and error, when given) for bytes that are no well-formed
// binary property list.
std::optional<Value> readBinaryPropertyList(const QByteArray& bytes, QString* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_BINARY_PROPERTY_LIST_H_
