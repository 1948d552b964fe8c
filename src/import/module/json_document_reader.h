// Reading a JSON text of document objects without holding it whole: a file of a hundred
// thousand documents is taken apart one object at a time, so memory stays that of one object
// and a read buffer however large the file.
//
// The text is read as parseJSON reads it (the same errors at the same byte offsets) and its
// documents are found as an import finds them: a document object, an array of them (nested
// arrays flattened, in order), or an export object whose "items" array holds them. Anything
// else inside is refused with its place: "value 1" for the whole text, "value 1 item 2" for the
// second element of its array (of the "items" of an export), "value 1 item 2 item 1" deeper.
//
// Two passes: check() reads the whole text once, so that a text that is no JSON is found out
// before anything is stored, and notes where the documents are; documents() then hands them
// over one by one. The device must be able to seek back (a file, a buffer).

#ifndef QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_READER_H_
#define QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_READER_H_

#include "foundation/json.h"
#include "platform/kit/value.h"

#include <QIODevice>
#include <QStringList>

#include <functional>
#include <optional>

namespace qd {

struct JSONDocumentLayout {
  qsizetype start = 0;          // where the text starts on the device
  qsizetype itemsOffset = -1;   // the "items" array of an export object; -1 for any other text
  qsizetype documents = 0;      // document objects in the text
  QStringList refusals;         // "<where>: not a document object", in order
};

// Reads the text from the device's position to its end. Null when it is no JSON, with the
// error as parseJSON gives it; `where` names the text in the refusals ("value 1").
std::optional<JSONDocumentLayout> checkJSONDocuments(QIODevice& device, const QString& where,
                                                     JSONParseError* error = nullptr);

// Hands the document objects of a checked text to `take` in order, until it answers false.
// False when the device could not be read again as it was checked.
bool readJSONDocuments(QIODevice& device, const JSONDocumentLayout& layout, const std::function<bool(Value)>& take);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_READER_H_
