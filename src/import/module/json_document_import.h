// The import of one document JSON object (the outward form of a document, as JSON exports
// and the scripting command carry it) into the open library as a new document. An object
// whose "id" is already the uid of a document is a duplicate and imports nothing; a new
// document takes that "id" as its uid and the session's date as its import group date.
//
// Runs on the library's import queue in a private child context, which it saves into the
// main context. It counts as an imported item of the session (a duplicate among its duplicates)
// and selects nothing.

#ifndef QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_IMPORT_H_
#define QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_IMPORT_H_

#include "import/module/vx_import_session.h"
#include "platform/kit/operation.h"
#include "platform/kit/value.h"

#include <memory>

namespace qd {

class VXLedraLibrary;

class JSONDocumentImportOperation : public Operation {
 public:
  JSONDocumentImportOperation(std::weak_ptr<VXLedraLibrary> library, Value object, VXImportSessionPtr session);

 protected:
  void main() override;

 private:
  std::weak_ptr<VXLedraLibrary> library_;
  const Value object_;
  const VXImportSessionPtr session_;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_IMPORT_H_
