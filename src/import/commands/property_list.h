// XML property lists (version 1.0) of values: the export's format for scripts that read
// property lists. Dictionaries, arrays, texts, Booleans, integers, reals and dates; a
// missing or null value is left out of its container, as property lists have no null.

#ifndef QUILLDESK_IMPORT_COMMANDS_PROPERTY_LIST_H_
#define QUILLDESK_IMPORT_COMMANDS_PROPERTY_LIST_H_

#include "platform/kit/value.h"

#include <QByteArray>

namespace qd {

QByteArray xmlPropertyList(const Value& value);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_COMMANDS_PROPERTY_LIST_H_
