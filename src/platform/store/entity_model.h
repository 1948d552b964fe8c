// The object model of the record store: entities, their attributes and types, loaded once
// from the model resource of the application (resources/model/model.json).
//
// The model is immutable after loading and safe to read from any thread. Its version
// string is a digest of everything that shapes the SQL schema, so a store written with
// another model is recognised as such when it is opened.

#ifndef QUILLDESK_PLATFORM_STORE_ENTITY_MODEL_H_
#define QUILLDESK_PLATFORM_STORE_ENTITY_MODEL_H_

#include "platform/kit/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

enum class AttributeType { String, Bool, Int16, Int64, Float, Double, Decimal, Date, Bytes };

struct AttributeDescription {
  QString name;
  AttributeType type = AttributeType::String;
  // Scalar attributes always have a value: unset reads as their default (false or 0).
  bool scalar = false;
  bool indexed = false;
  bool unique = false;
  // Large values (a document's text) are not read with the record but on first access.
  bool large = false;
  // Kept, diacritic- and case-folded, in the entity's full-text index.
  bool searchable = false;
  Value defaultValue;  // missing unless the model or the scalar rule gives one
};

class EntityDescription;

// A derived key that shows the titles of records of another entity, matched by their uid and
// only while their deleted_ is not TRUE: for a reference, the title of the record whose uid
// the source attribute holds (unset without one); for a key list, the set titles of the
// records the source's JSON key list names, in the localised case-insensitive order, joined
// by ", " (empty without any). The record classes compute them in memory; the store
// compiles comparisons with them to SQL.
struct TitleKey {
  enum class Kind { Reference, KeyList };
  Kind kind = Kind::Reference;
  int source = -1;
  const EntityDescription* target = nullptr;
};

// Whether the store compiles comparisons with title keys to SQL. They read the stored
// records of other entities, so a context that holds unsaved records of the entity or of
// those others evaluates them in memory.
enum class TitleKeys { InSql, InMemory };

class EntityDescription {
 public:
  EntityDescription(QString name, std::vector<AttributeDescription> attributes);

  const QString& name() const { return name_; }
  const std::vector<AttributeDescription>& attributes() const { return attributes_; }
  const AttributeDescription& attribute(int index) const { return attributes_[index]; }
  int attributeCount() const { return static_cast<int>(attributes_.size()); }
  // Index of the attribute, -1 when the entity has none of that name.
  int indexOf(QStringView name) const;
  // The same without copying the name: every read of a record's value asks this.
  int indexOf(const QString& name) const;
  bool hasSearchableAttributes() const;
  // Indexes over several columns, each its attribute names in order, for the scans that read
  // every record of the entity but only those columns: the scan reads the index, not the
  // table. Derived like the folded texts: a store of an earlier model gets them at opening.
  const std::vector<QStringList>& scanIndexes() const { return scanIndexes_; }
  // A derived key that lists the keys of the JSON object stored in an attribute whose values
  // are true (a document's tag uids in tagsJson): the attribute's index, or -1. The object
  // counts as empty unless every value is a Boolean.
  int jsonKeyListSource(QStringView key) const;
  // The title key of that name, or null.
  const TitleKey* titleKey(QStringView key) const;
  const QHash<QString, TitleKey>& titleKeys() const { return titleKeys_; }
  // Position of the entity in its model; object ids carry it.
  int index() const { return index_; }

 private:
  friend class ObjectModel;
  QString name_;
  std::vector<AttributeDescription> attributes_;
  QHash<QString, int> indexByName_;
  QHash<QString, int> jsonKeyLists_;
  std::vector<QStringList> scanIndexes_;
  QHash<QString, TitleKey> titleKeys_;
  int index_ = -1;
};

// The key list of a stored JSON object text (bytes or string): its keys whose values are true,
// in key order; empty for anything that is no object of Booleans.
Value jsonKeyListValue(const Value& stored);

class ObjectModel {
 public:
  // Reads a model from its JSON text. Abstract entities give their attributes to the
  // entities naming them as parent and get no table. Nullopt with a message in `error`
  // for a malformed model.
  static std::shared_ptr<const ObjectModel> fromJson(const QByteArray& json, QString* error);
  // The application's model from the resource ":/model/model.json", loaded on first use.
  // A missing or unreadable resource is fatal: no library can be used without it.
  static std::shared_ptr<const ObjectModel> shared();

  const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
  const EntityDescription* entity(QStringView name) const;
  const EntityDescription& entity(int index) const { return *entities_[index]; }
  // Digest of the schema-relevant parts of the model.
  const QString& version() const { return version_; }

 private:
  ObjectModel() = default;
  std::vector<std::unique_ptr<EntityDescription>> entities_;
  QString version_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_ENTITY_MODEL_H_
