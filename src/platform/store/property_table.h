// The property table of a record class: the keys a class answers beyond its stored
// attributes (computed values such as a document's contact title), with the stored keys
// each one is derived from.
//
// Record classes build one table per class, once, and chain it to the table of their base
// class. Predicates and key-path readers ask the table first; a key it does not know is a
// stored attribute. A key here is never compiled to SQL: predicates over it are evaluated
// on the fetched records. Read-only after construction, so safe to share across threads.

#ifndef QUILLDESK_PLATFORM_STORE_PROPERTY_TABLE_H_
#define QUILLDESK_PLATFORM_STORE_PROPERTY_TABLE_H_

#include "platform/kit/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace qd {

class Record;

struct Property {
  QString name;
  std::function<Value(const Record&)> getter;
  // Absent for read-only properties. Returns false when the value was refused.
  std::function<bool(Record&, const Value&)> setter;
  // Stored keys whose changes change this property (for observers of computed values).
  QStringList dependentKeys;
};

class PropertyTable {
 public:
  explicit PropertyTable(const PropertyTable* base = nullptr) : base_(base) {}

  PropertyTable& add(Property property) {
    properties_.insert(property.name, std::move(property));
    return *this;
  }
  // The property of that name here or in a base table; null when none has it.
  const Property* find(const QString& name) const {
    auto it = properties_.constFind(name);
    if (it != properties_.constEnd()) return &*it;
    return base_ ? base_->find(name) : nullptr;
  }

 private:
  const PropertyTable* base_;
  QHash<QString, Property> properties_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_PROPERTY_TABLE_H_
