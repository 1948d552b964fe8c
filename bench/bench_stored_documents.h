// The documents of a store made once for a benchmark: `count` documents filled by `fill`,
// saved in batches, and read back from the reopened store as the program reads them.

#ifndef QUILLDESK_BENCH_BENCH_STORED_DOCUMENTS_H_
#define QUILLDESK_BENCH_BENCH_STORED_DOCUMENTS_H_

#include "model/document_schema.h"
#include "platform/store/context_operations.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace qd::bench {

struct StoredDocuments {
  QTemporaryDir dir;
  std::unique_ptr<ObjectContext> context;
  std::vector<std::shared_ptr<DocumentSchema>> documents;
};

// `fill` gets each new document and its number; a save follows every `batch` documents.
inline std::unique_ptr<StoredDocuments> makeStoredDocuments(int count, int batch,
                                                            const std::function<void(DocumentSchema&, int)>& fill) {
  auto stored = std::make_unique<StoredDocuments>();
  const QString path = stored->dir.filePath("Library.sqlite");
  {
    auto writer = createManagedObjectContext(path);
    for (int i = 0; i < count; ++i) {
      fill(*DocumentSchema::qyMakeDocumentSchemaWithMOC(*writer), i);
      if (i % batch == batch - 1) qySaveAndHandleError(*writer);
    }
    qySaveAndHandleError(*writer);
  }
  stored->context = createManagedObjectContext(path);
  StoreError error;
  for (const RecordPtr& record :
       stored->context->execute(FetchRequest(DocumentSchema::kEntityName), &error).value_or(std::vector<RecordPtr>{}))
    stored->documents.push_back(std::static_pointer_cast<DocumentSchema>(record));
  return stored;
}

}  // namespace qd::bench

#endif  // QUILLDESK_BENCH_BENCH_STORED_DOCUMENTS_H_
