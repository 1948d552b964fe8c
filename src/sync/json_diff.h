// The difference between two contents of a JSON attribute, as a change record carries it:
// members that are new or changed with their new value, members that disappeared with
// null, nested objects as the difference of their members. Arrays and scalars are
// replaced whole. So a tag added to {A: true} travels as {B: true}, and re-saving the same
// content travels as nothing at all.
//
// Pure functions; thread-safe.

#ifndef QUILLDESK_SYNC_JSON_DIFF_H_
#define QUILLDESK_SYNC_JSON_DIFF_H_

#include "platform/kit/value.h"

#include <QByteArray>

#include <optional>

namespace qd {

// The JSON a JSON attribute's value holds: its bytes, or its text as UTF-8; nothing for others.
std::optional<QByteArray> jsonBytes(const Value& value);
// The object the bytes hold; nothing for none, no JSON or JSON of another kind.
std::optional<ValueObject> parsedObject(const std::optional<QByteArray>& bytes);

// Nothing when the new bytes are none or no JSON object, or when nothing changed; the new
// object whole when the old bytes are none or no JSON object.
std::optional<ValueObject> jsonDiff(const std::optional<QByteArray>& oldBytes,
                                    const std::optional<QByteArray>& newBytes);
std::optional<ValueObject> diffJSONObjects(const std::optional<ValueObject>& oldObject,
                                           const std::optional<ValueObject>& newObject);
// Objects and arrays member by member; numbers and Booleans by value (1, 1.0 and true are
// equal); other kinds by Value equality. Missing equals only missing.
bool jsonValuesEqual(const Value& a, const Value& b);

}  // namespace qd

#endif  // QUILLDESK_SYNC_JSON_DIFF_H_
