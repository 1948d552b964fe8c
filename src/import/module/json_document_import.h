// The import of document JSON objects (the outward form of a document, as JSON exports and
// the scripting command carry it) into the open library as new documents. An object whose
// "id" is already the uid of a document, or of an object before it in the same import, is a
// duplicate and imports nothing; a new document takes that "id" as its uid and the session's
// date as its import group date.
//
// One operation imports a batch of objects in one private child context, which it saves
// into the main context once: a batch costs one store transaction and one change file,
// whatever its size, so an import of many objects stays linear. It runs on the library's
// import queue; each stored object counts as an imported item of the session (a duplicate
// among its duplicates), and nothing is selected. A document stored without a value its
// object held (of a form its key does not take) is counted by the session and warned about
// with its place in the import, its uid and the key.

#ifndef QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_IMPORT_H_
#define QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_IMPORT_H_

#include "import/module/vx_import_session.h"
#include "model/record_lookup.h"
#include "platform/kit/operation.h"
#include "platform/kit/value.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

namespace qd {

class VXLedraLibrary;

class JSONDocumentImportOperation : public Operation {
 public:
  // Objects per operation: large enough that the fixed cost of a save and a change file
  // vanishes and that the batch's lookups of categories, contacts and tags (each title
  // fetched once per batch, under the store's lock) are few per document; small enough that
  // the list sees progress and a batch's memory stays small.
  static constexpr size_t kBatchSize = 1000;

 protected:
  void main() override;

 private:
  friend class JSONDocumentBatcher;
  JSONDocumentImportOperation(std::weak_ptr<VXLedraLibrary> library, VXImportSessionPtr session,
                              std::shared_ptr<KeptLookups> lookups);

  struct Object {
    qsizetype position;  // 1 for the import's first document object
    Value value;
  };

  std::weak_ptr<VXLedraLibrary> library_;
  const VXImportSessionPtr session_;
  const std::shared_ptr<KeptLookups> lookups_;  // the import's, shared by its batches
  std::vector<Object> objects_;
  QStringList repeatedIds_;  // of objects left out: an earlier object of the import has the id
};

// Puts the objects of one import into operations of kBatchSize objects, in order. Batches run
// side by side, so an id met again is found a duplicate here, where the order is known.
class JSONDocumentBatcher {
 public:
  JSONDocumentBatcher(std::weak_ptr<VXLedraLibrary> library, VXImportSessionPtr session);

  // Adds the object; the batch it filled, or null.
  std::shared_ptr<JSONDocumentImportOperation> add(Value object);
  // The batch not yet full; null when it holds nothing.
  std::shared_ptr<JSONDocumentImportOperation> finish();

 private:
  std::weak_ptr<VXLedraLibrary> library_;
  const VXImportSessionPtr session_;
  std::shared_ptr<JSONDocumentImportOperation> batch_;
  // Every batch names the same few categories, contacts and tags: each is looked up once
  // for the import rather than once per batch.
  const std::shared_ptr<KeptLookups> lookups_ = newKeptLookups();
  QSet<QString> seen_;
  qsizetype added_ = 0;
};

}  // namespace qd

#endif  // QUILLDESK_IMPORT_MODULE_JSON_DOCUMENT_IMPORT_H_
