// XML property lists, the format of the settings files of older libraries and of the
// scripting export for scripts that read property lists: dict, array, string, integer,
// real, true, false, date and data, read into and written from values. Reading takes
// binary property lists too (foundation/binary_property_list.h); writing is XML only.
//
// Reading never expands entities or follows references, and refuses nesting deeper than
// 256 levels, so a hostile file can neither reach other files nor exhaust the stack.
// Thread-safe: pure functions.

#ifndef QUILLDESK_LIBRARY_PROPERTY_LIST_H_
#define QUILLDESK_LIBRARY_PROPERTY_LIST_H_

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/kit/value.h"

namespace qd {

// The top-level value; nothing (and error, when given) for a file that is no property list.
std::optional<Value> readPropertyList(const QByteArray& bytes, QString* error = nullptr);
// Values without a property-list form (missing, null) are left out of dicts and arrays;
// a decimal is written as a real of its exact text, a URL as a string.
QByteArray writePropertyList(const Value& value);

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_PROPERTY_LIST_H_
