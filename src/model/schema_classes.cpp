/*
 * Gives the small record classes their behaviour beyond plain attributes and ties entity names to
 * C++ classes. Setting the deleted flag of a category or contact runs the base setter, then clears
 * the documents' reference to it. A new watched folder is stamped with this device's id, the same
 * id the folder lookup filters on. registerSchemaClasses supplies the factories by which records
 * come out as the types the casts here ask for.
 */
#include "model/schema_classes.h"

#include "model/document_schema.h"
#include "model/interface_texts.h"
#include "model/local_schema.h"
#include "model/record_filters.h"
#include "model/record_lookup.h"
#include "model/settings_schema.h"
#include "platform/store/context_operations.h"
#include "foundation/device_id.h"

#include <mutex>

namespace qd {
namespace {

// Documents keep the uid of their contact or category; a deleted one must not stay named.
void detachDocuments(BaseSchema& record, const QString& documentKey) {
  const QString uid = record.uid();
  // Documents link by uid text alone, so a record without a uid cannot be named by one; without a
  // context there is nowhere to search.
  if (uid.isEmpty() || !record.context()) return;
  auto documents = qyFetchReadingAll(*record.context(), DocumentSchema::kEntityName,
                           Predicate::format(documentKey + QStringLiteral(" = %@"), {Value(uid)}));
  // A failed fetch counts as no documents: they keep their value and the caller goes on.
  for (const RecordPtr& document : documents.value_or(std::vector<RecordPtr>{}))
    document->setValue(documentKey, Value());
}

template <class T>
void registerClass() {
  Record::registerClass(T::kEntityName, [](const EntityDescription& entity) { return std::make_shared<T>(entity); });
}

}  // namespace

void CategorySchema::setQyIsDeleted(bool deleted) {
  BaseSchema::setQyIsDeleted(deleted);
  detachDocuments(*this, QStringLiteral("category"));
}

void ContactSchema::setQyIsDeleted(bool deleted) {
  BaseSchema::setQyIsDeleted(deleted);
  detachDocuments(*this, QStringLiteral("contact"));
}

std::shared_ptr<DocumentTypeSchema> defaultDocumentType(ObjectContext& moc) {
  if (auto existing = fetchRecord<DocumentTypeSchema>(DocumentTypeSchema::kDefaultUid, &moc)) return existing;
  auto type = insertRecord<DocumentTypeSchema>(DocumentTypeSchema::kDefaultUid,
                                               interfaceText(QStringLiteral("documenttype.default")), moc);
  // Insertion takes only a uid and a title, so the name is set afterwards; unlike the title it
  // does not depend on the interface language.
  if (type) type->setValue(QStringLiteral("name"), QStringLiteral("document"));
  return type;
}

void SourceSchema::awakeFromInsert() {
  BaseSchema::awakeFromInsert();
  setValue(QStringLiteral("did"), currentDeviceId());
}

std::vector<std::shared_ptr<SourceSchema>> SourceSchema::qyAllActiveWithMoc(ObjectContext& moc) {
  auto records = qyFetchReadingAll(moc, kEntityName, Predicate::format(kDeviceFoldersFilter, {Value(currentDeviceId())}));
  std::vector<std::shared_ptr<SourceSchema>> sources;
  // The cast drops a record that is not of this class, so the result holds no null entries.
  for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{}))
    if (auto source = std::dynamic_pointer_cast<SourceSchema>(record)) sources.push_back(std::move(source));
  return sources;
}

void registerSchemaClasses() {
  static std::once_flag once;
  // Repeated calls do nothing, and a concurrent caller waits until the first has registered all
  // the classes.
  std::call_once(once, [] {
    registerClass<CategorySchema>();
    registerClass<ContactSchema>();
    registerClass<DocumentSchema>();
    registerClass<DocumentTypeSchema>();
    registerClass<LocalSchema>();
    registerClass<SettingsSchema>();
    registerClass<SourceSchema>();
    registerClass<TagSchema>();
  });
}

}  // namespace qd
