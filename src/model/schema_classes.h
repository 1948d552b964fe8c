// The small record classes: categories, contacts, tags, document types and watched folders.
// Documents, the shared settings record and the per-device record have files of their own.

#ifndef QUILLDESK_MODEL_SCHEMA_CLASSES_H_
#define QUILLDESK_MODEL_SCHEMA_CLASSES_H_

#include "model/base_schema.h"

#include <QLatin1String>
#include <QString>

#include <memory>
#include <vector>

namespace qd {

// A category documents name in their `category`.
class CategorySchema : public SchemaClass<CategorySchema> {
 public:
  static constexpr QLatin1String kEntityName{"CategorySchema"};
  using SchemaClass::SchemaClass;
  // {"id", "title"}, a missing value as null (document_json.cpp).
  Value toJSONObject() const;
  // Also detaches every document naming the category, archived and deleted ones included.
  void setQyIsDeleted(bool deleted) override;
};

// A sender documents name in their `contact`; adds `iban`.
class ContactSchema : public SchemaClass<ContactSchema> {
 public:
  static constexpr QLatin1String kEntityName{"ContactSchema"};
  using SchemaClass::SchemaClass;
  // {"id", "title"}, a missing value as null (document_json.cpp).
  Value toJSONObject() const;
  // Also detaches every document naming the contact, archived and deleted ones included.
  void setQyIsDeleted(bool deleted) override;
};

class TagSchema : public SchemaClass<TagSchema> {
 public:
  static constexpr QLatin1String kEntityName{"TagSchema"};
  using SchemaClass::SchemaClass;
  // {"id", "title"}, a missing value as null (document_json.cpp).
  Value toJSONObject() const;
};

// The kind of a plain document (a contract, a letter); adds `mode`.
class DocumentTypeSchema : public SchemaClass<DocumentTypeSchema> {
 public:
  static constexpr QLatin1String kEntityName{"DocumentTypeSchema"};
  static constexpr QLatin1String kDefaultUid{"d0c5d0c5d0c5d0c5d0c5d0c5d0c5d0c5"};
  using SchemaClass::SchemaClass;
};

// The default document type of the context's library, created (unsaved) when missing with
// the translated title of "documenttype.default" and the name "document".
std::shared_ptr<DocumentTypeSchema> defaultDocumentType(ObjectContext& moc);

// A watched folder of one device: `did`, `folderPath`, `pattern`, `active`,
// `deleteAfterImport`, `mode`.
class SourceSchema : public SchemaClass<SourceSchema> {
 public:
  static constexpr QLatin1String kEntityName{"SourceSchema"};
  using SchemaClass::SchemaClass;
  // The base values, then `did` := this device's id.
  void awakeFromInsert() override;
  // This device's existing folders, inactive ones included; empty when the fetch fails.
  static std::vector<std::shared_ptr<SourceSchema>> qyAllActiveWithMoc(ObjectContext& moc);
};

}  // namespace qd

#endif  // QUILLDESK_MODEL_SCHEMA_CLASSES_H_
