// A record: one object of an entity in one object context, with its attribute values.
//
// Records are plain objects, not QObjects. A record class of the data model derives from
// Record, answers computed keys through its property table and sets its creation values
// in awakeFromInsert. Within a context there is at most one record object per object id,
// so two records are the same item exactly when they are the same object.
//
// A record is read and written only on its context's queue (the main thread for a main
// context). When its context goes away the record stays readable but belongs to none.
//
// A record of a fetch of many rows may come without its stored values: they are read on
// first use, together with those of the rows fetched next to it (ObjectContext).

#ifndef QUILLDESK_PLATFORM_STORE_RECORD_H_
#define QUILLDESK_PLATFORM_STORE_RECORD_H_

#include "platform/kit/value.h"
#include "platform/store/entity_model.h"
#include "platform/store/object_id.h"
#include "platform/store/predicate.h"
#include "platform/store/property_table.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qd {

class ObjectContext;
class Record;
struct UnreadRows;
using RecordPtr = std::shared_ptr<Record>;

class Record : public KeyValueSource, public std::enable_shared_from_this<Record> {
 public:
  explicit Record(const EntityDescription& entity);
  ~Record() override;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  const EntityDescription& entity() const { return *entity_; }
  const QString& entityName() const { return entity_->name(); }
  ObjectId objectId() const { return id_; }
  ObjectContext* context() const { return context_; }

  // A stored attribute (a large one is read from the store on first access); missing for
  // an unknown key or an unset value.
  Value primitiveValue(const QString& key) const;
  // A computed key of the property table, else the stored attribute.
  Value value(const QString& key) const;
  // "key" or "key.member...": the first part through value(), then into object values.
  Value valueForKeyPath(const QString& keyPath) const override;

  // Stores the value and reports the change to the context's observers and undo, unless
  // it equals the current value. False (logged, value kept) for an unknown key or a value
  // that does not fit the attribute's type.
  bool setKVOPrimitiveValue(const QString& key, const Value& value);
  // Stores the value without change notification and without undo; it is still saved.
  bool setSilentPrimitiveValue(const QString& key, const Value& value);
  // A computed key's setter when the property table has one, else setKVOPrimitiveValue.
  bool setValue(const QString& key, const Value& value);

  bool isInserted() const;
  bool isUpdated() const;
  bool isDeleted() const;

  // Called once by the context when the record is inserted, after the model's defaults are
  // set. Record classes set their creation values here.
  virtual void awakeFromInsert() {}
  // The class's property table; null when the class adds no computed keys.
  virtual const PropertyTable* propertyTable() const { return nullptr; }

  // Makes the record objects of an entity; the data model registers its classes at start.
  using Factory = std::function<RecordPtr(const EntityDescription&)>;
  static void registerClass(const QString& entityName, Factory factory);
  static RecordPtr make(const EntityDescription& entity);

 private:
  friend class ObjectContext;
  bool store(int index, const Value& value, bool notify);
  // Stores each value as store() does (a refused one is logged and left out) and tells the
  // context once of all that changed.
  void storeChanges(const std::map<int, Value>& values, const std::vector<bool>& notified);
  enum class Assigned { Refused, Same, Changed };
  // The value coerced to the attribute and put in place; on a change, `previous` takes what it replaced.
  Assigned assign(int index, const Value& value, Value& previous);
  // Takes the record's values (one per attribute); large ones count as read only `withLarge`.
  void attachValues(std::vector<Value> values, bool withLarge);
  void ensureLoaded(int index) const;

  const EntityDescription* entity_;
  ObjectId id_;
  ObjectContext* context_ = nullptr;
  int64_t version_ = 0;  // the stored row's version this record's values are based on
  mutable std::vector<Value> values_;
  mutable std::vector<bool> loaded_;  // false only for large attributes not read yet
  // Set while the stored values are not read yet: the rows read with this one's.
  mutable std::shared_ptr<const UnreadRows> unread_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_RECORD_H_
