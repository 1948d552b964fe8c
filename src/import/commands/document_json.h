// The document JSON object: the one outward form of a filed document, as the scripting
// export writes it. Amounts are texts, never numbers; days and dates are UTC instants in the
// form 2024-03-15T10:30:05.250Z.
//
// Read where the document may be read (its context's queue).

#ifndef QUILLDESK_IMPORT_COMMANDS_DOCUMENT_JSON_H_
#define QUILLDESK_IMPORT_COMMANDS_DOCUMENT_JSON_H_

#include "model/base_schema.h"
#include "model/document_schema.h"
#include "platform/kit/value.h"

namespace qd {

// {"id", "title"} of a contact, category or tag; a missing value is null.
Value referenceJSONObject(const BaseSchema& record);
// The members of the document with a value (see the table in the writer).
Value documentJSONObject(const DocumentSchema& document);
// "yyyy-MM-ddTHH:mm:ss.SSSZ" in UTC.
QString jsonDateString(const QDateTime& date);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_COMMANDS_DOCUMENT_JSON_H_
