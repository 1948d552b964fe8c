#include "import/module/json_document_import.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "model/exchange_rate_service.h"
#include "model/record_lookup.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"

namespace qd {
namespace {

// The uid the object names: its "id" when that is a uid of ours. Any other id (an empty
// text, a number) gets a fresh uid: other devices could not place its records.
std::optional<QString> idText(const Value& id) {
  if (id.isString() && isUid(id.toString())) return id.toString();
  return std::nullopt;
}

}  // namespace

JSONDocumentImportOperation::JSONDocumentImportOperation(std::weak_ptr<VXLedraLibrary> library, Value object,
                                                         VXImportSessionPtr session)
    : library_(std::move(library)), object_(std::move(object)), session_(std::move(session)) {}

void JSONDocumentImportOperation::main() {
  if (isCancelled()) return;
  const std::shared_ptr<VXLedraLibrary> library = library_.lock();
  if (!library) return;
  std::unique_ptr<ObjectContext> privateMOC;
  runOnMainAndWait([&] {
    if (library->moc()) privateMOC = library->moc()->newChildContext();
  });
  if (!privateMOC) return;
  std::optional<QString> id = idText(object_[QStringLiteral("id")]);
  std::optional<ObjectId> imported;
  privateMOC->performAndWait([&] {
    if (const auto existing = id ? fetchAnyRecord<DocumentSchema>(*id, *privateMOC) : nullptr) {
      if (existing->qyIsDeleted()) {
        // The uid is its tombstone's: the import becomes a record of its own.
        id.reset();
      } else {
        LumoLogger::log().info(QStringLiteral("A duplicate was identified while JSON import. ID = %1").arg(*id));
        if (session_) session_->addDuplicateMessage(QStringLiteral("%1: Already in the library").arg(*id));
        return;
      }
    }
    std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*privateMOC);
    if (!document) return;
    document->fromJSONObject(object_);
    document->setValue(QStringLiteral("importGroupDate"),
                       session_ ? session_->date() : QDateTime::currentDateTime());
    if (id) document->setValue(QStringLiteral("uid"), *id);
    qySaveToParent(*privateMOC);
    imported = document->objectId();
  });
  privateMOC.reset();
  if (!imported) return;
  if (session_) session_->addImported();
  postToMain([library, id = *imported] {
    if (!library->moc()) return;
    auto document = std::dynamic_pointer_cast<DocumentSchema>(library->moc()->existingObject(id));
    const std::shared_ptr<ExchangeRateService>& rates = library->exchangeModule();
    if (document && rates) rates->updateExchangeRateForDocument(*document);
  });
}

}  // namespace qd
