// The contact and category of a document, and finding or making one by its title.

#include "model/document_schema.h"
#include "model/record_lookup.h"
#include "platform/store/context_operations.h"
#include "foundation/uid.h"

namespace qd {
namespace {

// A deleted record keeps its title but is shown nowhere: a document given it would show none.
BaseSchemaPtr firstWithTitle(ObjectContext& moc, const QString& entityName, const QString& title) {
  for (const RecordPtr& record : recordsMatching(entityName, moc, byTitlePredicate(title)))
    if (auto found = std::dynamic_pointer_cast<BaseSchema>(record)) return found;
  return nullptr;
}

ObjectContext& rootContext(ObjectContext& moc) {
  ObjectContext* root = &moc;
  while (root->parent()) root = root->parent();
  return *root;
}

}  // namespace

std::shared_ptr<ContactSchema> DocumentSchema::qyContact() const {
  return fetchRecord<ContactSchema>(text(QStringLiteral("contact")), context());
}

std::shared_ptr<CategorySchema> DocumentSchema::qyCategory() const {
  return fetchRecord<CategorySchema>(text(QStringLiteral("category")), context());
}

std::optional<QString> DocumentSchema::qyContactTitle() const {
  auto contact = qyContact();
  return contact ? contact->text(QStringLiteral("title")) : std::nullopt;
}

std::optional<QString> DocumentSchema::qyCategoryTitle() const {
  auto category = qyCategory();
  return category ? category->text(QStringLiteral("title")) : std::nullopt;
}

BaseSchemaPtr DocumentSchema::qyAssignByTitleWithEntityName(const QString& entityName, const QString& title,
                                                           const std::optional<QString>& uid) const {
  const QString cleaned = title.simplified();
  if (!context() || cleaned.isEmpty()) return nullptr;
  return findOrMakeRecordWithTitle(entityName, *context(), cleaned, uid);
}

// The search and the creation form one step per library because every creation runs on the
// root context's queue (the main thread for a library), one at a time. A child searches its
// own context first, outside that step, then searches again on the root queue before it
// creates, so two children naming the same new title make one record. Nothing holds a lock
// while it waits for the main thread.
BaseSchemaPtr findOrMakeRecordWithTitle(const QString& entityName, ObjectContext& moc, const QString& title,
                                        const std::optional<QString>& uid) {
  if (BaseSchemaPtr found = firstWithTitle(moc, entityName, title)) return found;
  if (!moc.parent()) return qyCreateRecordWithMoc(entityName, moc, uid.value_or(qyUUID()), title);

  ObjectContext& root = rootContext(moc);
  ObjectId id;
  root.performAndWait([&] {
    BaseSchemaPtr record = firstWithTitle(root, entityName, title);
    if (!record) {
      record = qyCreateRecordWithMoc(entityName, root, uid.value_or(qyUUID()), title);
      if (record) qySaveAndHandleError(root);
    }
    if (record) id = record->objectId();
  });
  if (!id.isValid()) return nullptr;
  return std::dynamic_pointer_cast<BaseSchema>(moc.existingObject(id));
}

}  // namespace qd
