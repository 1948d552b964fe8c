// Writing the values a script recognised into the document record being imported.

#ifndef QUILLDESK_IMPORT_MODULE_IMPORT_POPULATE_H_
#define QUILLDESK_IMPORT_MODULE_IMPORT_POPULATE_H_

#include "import/js/recognised_values.h"
#include "model/document_schema.h"

namespace qd {

// In this order: content and metaData when present; ocr; the day date when present; gross;
// tax when present; one tax line per recognised line; iban; the currency code, or the
// default currency code when none was recognised. The record is not saved.
void importPopulateDocWithInfo(const RecognisedValues& values, DocumentSchema& doc);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_IMPORT_POPULATE_H_
