/*
 * Implements what the record classes share: values given at insertion, reads by type, primitive
 * writes that log a refusal, and the link between computed and stored keys. Reads go through
 * primitiveValue and check the kind of value before handing it out. The property table gives each
 * computed key its getter, setter and source keys, and changeAffectsKey walks those source keys to
 * decide whether a reported change touches a computed value.
 */
#include "model/base_schema.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "platform/kit/dates.h"

namespace qd {
namespace {

// Static libraries keep an object file only when something refers to it; every user of a
// record class refers to this file, so the classes are registered before the first fetch.
[[maybe_unused]] const bool kRegistered = (registerSchemaClasses(), true);

void logRefusedValue(const char* setter, const QString& key, const Value& value) {
  LumoLogger::log().error(QStringLiteral("exception for %1. key=%2, value=%3, exception=%4")
                              .arg(QString::fromLatin1(setter), key, describeForLog(value),
                                   QStringLiteral("the store refused the value")));
}

}  // namespace

// The table is built on the first call and shared by all later ones, so the returned reference
// stays valid. Its functions cast the Record to BaseSchema without a check, so the table may be
// used only with records of that class.
const PropertyTable& BaseSchema::properties() {
  static const PropertyTable table = [] {
    PropertyTable t;
    t.add({QStringLiteral("qyIsDeleted"),
           [](const Record& r) { return Value(static_cast<const BaseSchema&>(r).qyIsDeleted()); },
           [](Record& r, const Value& v) {
             // Goes through the virtual setter, so a derived class's override runs here too. A
             // value that is not a bool counts as false.
             static_cast<BaseSchema&>(r).setQyIsDeleted(v.asBool().value_or(false));
             return true;
           },
           {QStringLiteral("deleted_")}});
    return t;
  }();
  return table;
}

void BaseSchema::awakeFromInsert() {
  // The clock every other date of a record comes from, so that tests and simulations set it.
  const QDateTime now = Clock::nowUtc();
  // A value already present at insertion is kept. That matters most for the uid, because other
  // records refer to this one by it.
  auto setIfUnset = [this](const QString& key, const Value& value) {
    if (primitiveValue(key).isNone()) Record::setKVOPrimitiveValue(key, value);
  };
  // Both dates take the same reading of the clock, so a fresh record has equal creation and update
  // dates.
  setIfUnset(QStringLiteral("dateCreated"), now);
  setIfUnset(QStringLiteral("dateUpdated"), now);
  setIfUnset(QStringLiteral("deleted_"), false);
  setIfUnset(QStringLiteral("uid"), qyUUID());
  setIfUnset(QStringLiteral("archived"), false);
  setIfUnset(QStringLiteral("title"), QString(""));
}

std::optional<QString> BaseSchema::text(const QString& key) const {
  Value v = primitiveValue(key);
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

bool BaseSchema::flag(const QString& key) const { return primitiveValue(key).asBool().value_or(false); }

std::optional<Decimal> BaseSchema::decimal(const QString& key) const {
  Value v = primitiveValue(key);
  if (!v.isDecimal()) return std::nullopt;
  return v.asDecimal();
}

std::optional<QDateTime> BaseSchema::date(const QString& key) const {
  Value v = primitiveValue(key);
  if (!v.isDate()) return std::nullopt;
  return v.toDate();
}

bool BaseSchema::setKVOPrimitiveValue(const QString& key, const Value& value) {
  // The qualified name reaches the store's setter; without it this method would call itself
  // without end.
  if (Record::setKVOPrimitiveValue(key, value)) return true;
  logRefusedValue("setKVOPrimitiveValue", key, value);
  return false;
}

bool BaseSchema::setSilentPrimitiveValue(const QString& key, const Value& value) {
  if (Record::setSilentPrimitiveValue(key, value)) return true;
  logRefusedValue("setSilentPrimitiveValue", key, value);
  return false;
}

void BaseSchema::setQyIsDeleted(bool deleted) {
  setValue(QStringLiteral("archived"), true);
  setValue(QStringLiteral("deleted_"), deleted);
}

// Gives the direct sources only; changeAffectsKey is the one that follows them further.
QStringList BaseSchema::keyPathsForValuesAffecting(const QString& key) const {
  const Property* property = propertyTable()->find(key);
  return property ? property->dependentKeys : QStringList();
}

// A change to deleted_ affects qyIsDeleted: that key is not among the previous values, but the
// table lists deleted_ as its source, and the second call finds it there.
bool changeAffectsKey(const RecordChange& change, const QString& key) {
  if (change.previousValues.count(key)) return true;
  const PropertyTable* table = change.record ? change.record->propertyTable() : nullptr;
  const Property* property = table ? table->find(key) : nullptr;
  if (!property) return false;
  // The comparison with key stops a property that lists itself from recursing forever. Longer
  // circles are not caught, so dependent keys must not lead back to each other through other keys.
  for (const QString& dependent : property->dependentKeys)
    if (dependent != key && changeAffectsKey(change, dependent)) return true;
  return false;
}

}  // namespace qd
