/*
 * Holds the attribute values of a record, loads them on demand and reports changes to the record's
 * context. A read asks the property table of the class first, then the stored values, which
 * ensureLoaded fills through the context. A write goes the same way to a property setter or to
 * assign, which coerces, compares and stores, and then recordDidChange tells the context. Values
 * and loaded flags are parallel lists indexed by attribute. A locked registry maps entity names to
 * the factories that create records.
 */
#include "platform/store/record.h"

#include "platform/kit/log.h"
#include "platform/store/object_context.h"
#include "platform/store/sql_value.h"

#include <QHash>

#include <mutex>

namespace qd {
namespace {

struct ClassRegistry {
  std::mutex mutex;
  QHash<QString, Record::Factory> factories;
};

ClassRegistry& registry() {
  // Built on first use, so classes can be registered from static initialisers in any order.
  static ClassRegistry instance;
  return instance;
}

void warn(const char* function, int line, const QString& message) {
  LumoLog::shared().logLevel(kLogWarning, __FILE__, function, line, std::nullopt, message);
}

}  // namespace

// Values are given by the context that attaches the record (fetched rows arrive whole), so
// the constructor allocates none.
Record::Record(const EntityDescription& entity) : entity_(&entity) {}

void Record::attachValues(std::vector<Value> values, bool withLarge) {
  values_ = std::move(values);
  // Brings the list to one slot per attribute, whatever number of values was given.
  values_.resize(entity_->attributeCount());
  loaded_.resize(values_.size());
  // Without withLarge, large attributes are marked as not loaded, and ensureLoaded fetches each
  // one when it is first needed.
  for (int i = 0; i < entity_->attributeCount(); ++i) loaded_[i] = withLarge || !entity_->attribute(i).large;
}

Record::~Record() = default;

void Record::registerClass(const QString& entityName, Factory factory) {
  std::lock_guard guard(registry().mutex);
  // Registering the same entity name again replaces the earlier factory.
  registry().factories.insert(entityName, std::move(factory));
}

RecordPtr Record::make(const EntityDescription& entity) {
  Factory factory;
  {
    std::lock_guard guard(registry().mutex);
    // Copied under the lock but called after its release, so a factory may itself use the registry
    // without a deadlock.
    factory = registry().factories.value(entity.name());
  }
  // An entity without a registered class gets a plain Record.
  return factory ? factory(entity) : std::make_shared<Record>(entity);
}

void Record::ensureLoaded(int index) const {
  // Runs before the test of loaded_, so that the test sees what this read has left. Without a
  // context nothing is loaded.
  if (unread_ && context_) context_->readStoredValues(*this);
  if (index < static_cast<int>(loaded_.size()) && !loaded_[index] && context_) context_->loadValue(*this, index);
}

Value Record::primitiveValue(const QString& key) const {
  int index = entity_->indexOf(key);
  // Reading an unknown key quietly gives a missing value, whereas writing one logs a warning.
  if (index < 0) return {};
  ensureLoaded(index);
  return index < static_cast<int>(values_.size()) ? values_[index] : Value();
}

Value Record::value(const QString& key) const {
  if (const PropertyTable* table = propertyTable())
    if (const Property* property = table->find(key)) return property->getter(*this);
  return primitiveValue(key);
}

Value Record::valueForKeyPath(const QString& keyPath) const {
  qsizetype dot = keyPath.indexOf('.');
  if (dot < 0) return value(keyPath);
  Value current = value(keyPath.left(dot));
  // Only the first member goes through the record and its property table; the rest index into the
  // resulting Value. "a.b.c" is value("a")["b"]["c"].
  for (const QString& member : keyPath.mid(dot + 1).split('.')) current = current[member];
  return current;
}

Record::Assigned Record::assign(int index, const Value& value, Value& previous) {
  std::optional<Value> coerced = coerceToAttribute(entity_->attribute(index), value);
  if (!coerced) {
    warn(__func__, __LINE__,
         QString("%1.%2 refuses a value of another type").arg(entity_->name(), entity_->attribute(index).name));
    return Assigned::Refused;
  }
  // The stored value must be present before the comparison, or a change could be missed or
  // reported with a wrong previous value.
  ensureLoaded(index);
  // A record that never had values attached gets its slots here, all marked as loaded, so that the
  // indexing below is valid.
  if (values_.empty()) attachValues({}, true);
  // Compared after coercion, so a value that differs only in its form before coercion is no
  // change.
  if (values_[index] == *coerced) return Assigned::Same;
  previous = std::move(values_[index]);
  values_[index] = std::move(*coerced);
  return Assigned::Changed;
}

bool Record::store(int index, const Value& value, bool notify) {
  Value previous;
  const Assigned assigned = assign(index, value, previous);
  if (assigned == Assigned::Changed && context_)
    context_->recordDidChange(*this, {ObjectContext::ValueChange{index, std::move(previous), notify}});
  // True also when the value was already equal; in that case the context is not told.
  return assigned != Assigned::Refused;
}

// Applies several values and reports them in a single call to the context. A refused value is
// skipped with a warning while the others still go in. The notified flags are looked up by
// attribute index, not by position in the map, so the list must reach past the highest index.
void Record::storeChanges(const std::map<int, Value>& values, const std::vector<bool>& notified) {
  std::vector<ObjectContext::ValueChange> changes;
  changes.reserve(values.size());
  for (const auto& [index, value] : values) {
    Value previous;
    if (assign(index, value, previous) == Assigned::Changed)
      changes.push_back({index, std::move(previous), static_cast<bool>(notified[index])});
  }
  if (!changes.empty() && context_) context_->recordDidChange(*this, changes);
}

bool Record::setKVOPrimitiveValue(const QString& key, const Value& value) {
  int index = entity_->indexOf(key);
  if (index < 0) {
    warn(__func__, __LINE__, QString("%1 has no attribute \"%2\"").arg(entity_->name(), key));
    return false;
  }
  return store(index, value, true);
}

bool Record::setSilentPrimitiveValue(const QString& key, const Value& value) {
  int index = entity_->indexOf(key);
  if (index < 0) {
    warn(__func__, __LINE__, QString("%1 has no attribute \"%2\"").arg(entity_->name(), key));
    return false;
  }
  // Passes notify as false, but the context still learns of the change through recordDidChange.
  return store(index, value, false);
}

bool Record::setValue(const QString& key, const Value& value) {
  if (const PropertyTable* table = propertyTable())
    if (const Property* property = table->find(key)) {
      // A key found in the table never falls through to the stored attribute, even when it has no
      // setter.
      if (property->setter) return property->setter(*this, value);
      warn(__func__, __LINE__, QString("%1.%2 is read-only").arg(entity_->name(), key));
      return false;
    }
  return setKVOPrimitiveValue(key, value);
}

// This and the two queries below look up the one overlay entry for the id, so at most one of them
// is true. All are false for a record without a context or an entry.
bool Record::isInserted() const {
  if (!context_) return false;
  auto it = context_->overlay_.find(id_);
  return it != context_->overlay_.end() && it->second.state == ObjectContext::RowState::Inserted;
}

bool Record::isUpdated() const {
  if (!context_) return false;
  auto it = context_->overlay_.find(id_);
  return it != context_->overlay_.end() && it->second.state == ObjectContext::RowState::Updated;
}

bool Record::isDeleted() const {
  if (!context_) return false;
  auto it = context_->overlay_.find(id_);
  return it != context_->overlay_.end() && it->second.state == ObjectContext::RowState::Deleted;
}

}  // namespace qd
