// The document JSON object and the reference objects of the records a document names: the
// one outward form of a filed document, which the exports, the scripting commands, the
// pasteboard, the duplication of documents and the import of JSON files all carry.
//
// The objects are values, not text: each caller writes them with a writer of its choice.
// Amounts are decimal texts ("12.5", never a JSON number); dates are texts of the form
// 2024-03-15T10:30:05.250Z in UTC, and a day is written as the instant its day starts.
//
// Read on the queue of the record's context, which the related records are fetched in.

#ifndef QUILLDESK_MODEL_DOCUMENT_JSON_H_
#define QUILLDESK_MODEL_DOCUMENT_JSON_H_

#include "model/base_schema.h"
#include "model/document_schema.h"
#include "platform/store/property_table.h"

namespace qd {

// {"id": uid, "title": title} of a contact, category or tag; a missing value is null.
Value referenceJSONObject(const BaseSchema& record);

// The JSON text of the document's object, the bytes stableJSONBytes writes for toJSONObject,
// appended to out without building the object: for exports of many documents.
void appendDocumentJSON(QByteArray& out, const DocumentSchema& document);

// Adds toJSONObject, toDictionary and toPlistObject to the document's property table, so
// exports collect them by key path.
void addDocumentJSONProperties(PropertyTable& table);

}  // namespace qd

#endif  // QUILLDESK_MODEL_DOCUMENT_JSON_H_
