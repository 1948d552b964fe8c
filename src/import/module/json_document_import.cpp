#include "import/module/json_document_import.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "model/exchange_rate_service.h"
#include "model/record_lookup.h"
#include "platform/kit/serial_queue.h"
#include "platform/store/context_operations.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace qd {
namespace {

// The uid the object names: its "id" when that is a uid of ours. Any other id (an empty
// text, a number) gets a fresh uid: other devices could not place its records.
std::optional<QString> idText(const Value& id) {
  if (id.isString() && isUid(id.toString())) return id.toString();
  return std::nullopt;
}

// Whether each of the ids is the uid of a live document (true) or only of a tombstone
// (false), in one fetch; ids of no document are not in the answer.
QHash<QString, bool> documentsOfIds(ObjectContext& context, const QStringList& ids) {
  QHash<QString, bool> found;
  if (ids.isEmpty()) return found;
  ValueArray values(ids.begin(), ids.end());
  const Predicate predicate = Predicate::format(QStringLiteral("uid IN %@"), {Value(std::move(values))});
  for (const RecordPtr& record : qyFetchReadingAll(context, DocumentSchema::kEntityName, predicate).value_or(std::vector<RecordPtr>{}))
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record))
      found[document->uid()] = found.value(document->uid()) || !document->qyIsDeleted();
  return found;
}

// Warnings for the first documents only: an import of a hundred thousand objects of one
// wrong form would bury every other line. The log file keeps them all.
constexpr int64_t kWarnedDocuments = 20;

// Names what the document came in without: its place, its uid and the keys, never a value
// (it may be any of the document's contents). The warnings go to the session, which tells its
// user (a command's stderr, wherever the command runs); without one they are log warnings.
void reportValuesLeftOut(VXImportSession* session, qsizetype position, const QString& uid,
                         const std::vector<JSONMemberLeftOut>& members) {
  if (members.empty()) return;
  const int64_t documents = session ? session->addDocumentWithValuesLeftOut() : 1;
  const LumoLogger& log = LumoLogger::log();
  const auto warn = [&](const QString& line) {
    log.log(line, session ? kLogInfo : kLogWarning);
    if (session) session->addWarningMessage(line);
  };
  if (documents == kWarnedDocuments + 1)
    warn(QStringLiteral("More documents of the import came in without some of their values; the log file names them"));
  for (const JSONMemberLeftOut& member : members) {
    const QString line = QStringLiteral("Document %1 of the import (uid %2) came in without its \"%3\": %4")
                             .arg(position)
                             .arg(uid, member.key, member.reason);
    if (documents <= kWarnedDocuments) warn(line);
    else log.info(line);
  }
}

}  // namespace

JSONDocumentImportOperation::JSONDocumentImportOperation(std::weak_ptr<VXLedraLibrary> library,
                                                         VXImportSessionPtr session,
                                                         std::shared_ptr<KeptLookups> lookups)
    : library_(std::move(library)), session_(std::move(session)), lookups_(std::move(lookups)) {}

JSONDocumentBatcher::JSONDocumentBatcher(std::weak_ptr<VXLedraLibrary> library, VXImportSessionPtr session)
    : library_(std::move(library)), session_(std::move(session)) {}

std::shared_ptr<JSONDocumentImportOperation> JSONDocumentBatcher::add(Value object) {
  if (!batch_)
    batch_ = std::shared_ptr<JSONDocumentImportOperation>(new JSONDocumentImportOperation(library_, session_, lookups_));
  ++added_;
  const std::optional<QString> id = idText(object[QStringLiteral("id")]);
  if (id && seen_.contains(*id)) {
    batch_->repeatedIds_ << *id;
  } else {
    if (id) seen_.insert(*id);
    batch_->objects_.push_back({added_, std::move(object)});
  }
  if (batch_->objects_.size() < JSONDocumentImportOperation::kBatchSize) return nullptr;
  return std::exchange(batch_, nullptr);
}

std::shared_ptr<JSONDocumentImportOperation> JSONDocumentBatcher::finish() { return std::exchange(batch_, nullptr); }

void JSONDocumentImportOperation::main() {
  if (isCancelled()) return;
  const std::shared_ptr<VXLedraLibrary> library = library_.lock();
  if (!library) return;
  std::unique_ptr<ObjectContext> privateMOC;
  runOnMainAndWait([&] {
    if (library->moc()) privateMOC = library->moc()->newChildContext();
  });
  if (!privateMOC) return;
  const auto reportDuplicate = [this](const QString& id) {
    LumoLogger::log().info(QStringLiteral("A duplicate was identified while JSON import. ID = %1").arg(id));
    if (session_) session_->addDuplicateMessage(QStringLiteral("%1: Already in the library").arg(id));
  };
  for (const QString& id : repeatedIds_) reportDuplicate(id);
  std::vector<ObjectId> imported;
  struct LeftOut {
    qsizetype position;
    QString uid;
    std::vector<JSONMemberLeftOut> members;
  };
  std::vector<LeftOut> leftOuts;
  bool saved = false;
  privateMOC->performAndWait([&] {
    QStringList ids;
    for (const Object& object : objects_)
      if (std::optional<QString> id = idText(object.value[QStringLiteral("id")])) ids << *id;
    const QHash<QString, bool> existing = documentsOfIds(*privateMOC, ids);
    // The batch's documents name the same few categories, contacts and tags again and again.
    const RecordLookupMemo memo(*privateMOC, lookups_);
    const QDateTime groupDate = session_ ? session_->date() : QDateTime::currentDateTime();
    std::vector<std::shared_ptr<DocumentSchema>> made;
    for (const Object& object : objects_) {
      if (isCancelled()) return;
      std::optional<QString> id = idText(object.value[QStringLiteral("id")]);
      if (id && existing.value(*id)) {
        reportDuplicate(*id);
        continue;
      }
      // The uid of a tombstone: the import becomes a record of its own.
      if (id && existing.contains(*id)) id.reset();
      std::shared_ptr<DocumentSchema> document = DocumentSchema::qyMakeDocumentSchemaWithMOC(*privateMOC);
      if (!document) continue;
      std::vector<JSONMemberLeftOut> leftOut = document->fromJSONObject(object.value);
      document->setValue(QStringLiteral("importGroupDate"), groupDate);
      if (id) document->setValue(QStringLiteral("uid"), *id);
      if (!leftOut.empty()) leftOuts.push_back({object.position, document->uid(), std::move(leftOut)});
      made.push_back(std::move(document));
    }
    if (made.empty()) return;
    saved = qySaveToParent(*privateMOC);

    for (const std::shared_ptr<DocumentSchema>& document : made) imported.push_back(document->objectId());
  });
  privateMOC.reset();
  if (!saved) {
    if (session_ && !imported.empty())
      session_->addErrorMessage(QStringLiteral("%1 documents: could not be stored in the library").arg(imported.size()));
    return;
  }
  if (session_)
    for (size_t i = 0; i < imported.size(); ++i) session_->addImported();
  for (const LeftOut& document : leftOuts)
    reportValuesLeftOut(session_.get(), document.position, document.uid, document.members);
  postToMain([library, imported = std::move(imported)] {
    const std::shared_ptr<ExchangeRateService>& rates = library->exchangeModule();
    if (!library->moc() || !rates) return;
    for (const ObjectId& id : imported)
      if (auto document = std::dynamic_pointer_cast<DocumentSchema>(library->moc()->existingObject(id)))
        rates->updateExchangeRateForDocument(*document);
  });
}

}  // namespace qd
