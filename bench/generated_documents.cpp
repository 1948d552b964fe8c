/*
 * Fills a throwaway store with the seeded generator and returns its documents as JSON values,
 * which stay usable after the store is gone.
 */
#include "generated_documents.h"

#include "library_generator.h"

#include "model/document_schema.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"

#include <QTemporaryDir>

namespace qd::bench {

ValueArray generatedDocumentObjects(int count) {
  registerSchemaClasses();
  // Declared before the context, so the folder is removed only after the context is destroyed.
  QTemporaryDir dir;
  auto context = createManagedObjectContext(dir.filePath(QStringLiteral("Generated.sqlite")));
  testing::generateLibrary(*context, {.seed = 54, .documents = count, .contacts = 400, .categories = 30});
  ValueArray objects;
  for (const RecordPtr& record :
       qyFetch(*context, DocumentSchema::kEntityName, std::nullopt).value_or(std::vector<RecordPtr>{}))
    objects.push_back(std::static_pointer_cast<DocumentSchema>(record)->toJSONObject());
  return objects;
}

}  // namespace qd::bench
