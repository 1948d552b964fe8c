// Binary property lists ("bplist00"), the form in which older libraries often kept their
// settings files: null, Booleans, integers, reals, dates, data, ASCII and UTF-16 strings,
// arrays, sets (read as arrays) and dicts with string keys, read into values. Archiver
// uids have no value form and read as null.
//
// The file is untrusted: every offset, count and reference is checked against the bytes
// before use, references that lead back to an object being read are refused, nesting
// deeper than 256 levels is refused, and each object is decoded once however often it is
// referenced, so that neither a loop nor a fan of shared objects can run away.
// Thread-safe: pure functions.

#ifndef QUILLDESK_LIBRARY_BINARY_PROPERTY_LIST_H_
#define QUILLDESK_LIBRARY_BINARY_PROPERTY_LIST_H_

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/kit/value.h"

namespace qd {

// True when the bytes start like a binary property list.
bool isBinaryPropertyList(const QByteArray& bytes);
// The top-level value; nothing (and error, when given) for bytes that are no well-formed
// binary property list.
std::optional<Value> readBinaryPropertyList(const QByteArray& bytes, QString* error = nullptr);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_BINARY_PROPERTY_LIST_H_
