// BaseSchema: the root of the record classes of a library. Every record has a uid, a title
// and a second name, notes, a type, the archived flag (in the trash, hidden) and the deleted
// flag (a tombstone every lookup ignores but sync carries), its creation and update dates and
// the sync layer's bookkeeping.
//
// Records name each other by uid text and hold no relationships. Computed keys are answered
// through each class's property table, which also lists the stored keys each one is derived
// from, so observers of a computed key learn of changes that sync makes to its sources.
//
// A record is used only on its context's queue.

#ifndef QUILLDESK_MODEL_BASE_SCHEMA_H_
#define QUILLDESK_MODEL_BASE_SCHEMA_H_

#include "platform/kit/decimal.h"
#include "platform/store/fetch_request.h"
#include "platform/store/object_context.h"
#include "platform/store/record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qd {

class BaseSchema : public Record {
 public:
  explicit BaseSchema(const EntityDescription& entity) : Record(entity) {}

  static const PropertyTable& properties();
  const PropertyTable* propertyTable() const override { return &properties(); }

  // Creation values, each only where the attribute is unset: both dates now, not deleted,
  // a new uid, not archived, the empty title.
  void awakeFromInsert() override;

  // Stored values by type; unset (or of another kind) gives nothing, flags read false.
  std::optional<QString> text(const QString& key) const;
  bool flag(const QString& key) const;
  std::optional<Decimal> decimal(const QString& key) const;
  std::optional<QDateTime> date(const QString& key) const;

  QString uid() const { return text(QStringLiteral("uid")).value_or(QString()); }
  QString title() const { return text(QStringLiteral("title")).value_or(QString()); }
  bool isArchived() const { return flag(QStringLiteral("archived")); }

  // The record's primitive setters, which sync uses to write incoming values. They are the
  // store's, plus the error line sync's logs are searched for when a value is refused.
  bool setKVOPrimitiveValue(const QString& key, const Value& value);
  bool setSilentPrimitiveValue(const QString& key, const Value& value);

  bool qyIsDeleted() const { return flag(QStringLiteral("deleted_")); }
  // Archives the record and sets deleted_ to the value; contacts and categories also detach
  // the documents naming them. Nothing is saved.
  virtual void setQyIsDeleted(bool deleted);

  // The keys whose changes change `key`: the dependent keys of a computed key, empty for a
  // stored attribute.
  QStringList keyPathsForValuesAffecting(const QString& key) const;
};

using BaseSchemaPtr = std::shared_ptr<BaseSchema>;

// True when a reported change changes the value of `key` of its record: the key itself, or
// for a computed key any key it derives from, followed through computed keys.
bool changeAffectsKey(const RecordChange& change, const QString& key);

// The part every concrete record class shares: its entity name is its class name.
template <class Derived>
class SchemaClass : public BaseSchema {
 public:
  using BaseSchema::BaseSchema;
  static FetchRequest fetchRequest() { return FetchRequest(Derived::kEntityName); }
};

// Makes the store create the record classes of this model for their entities. Runs once at
// start (the model library registers itself when linked); calling it again does nothing.
void registerSchemaClasses();

}  // namespace qd

#endif  // QUILLDESK_MODEL_BASE_SCHEMA_H_
