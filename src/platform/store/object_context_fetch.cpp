// Fetching and counting in an object context: SQL over the store, overlaid with the
// unsaved changes of the context and of its ancestors.

#include "platform/store/object_context.h"

#include "platform/kit/log.h"
#include "platform/store/collation.h"
#include "platform/store/sql_predicate.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/stored_row_view.h"

#include <algorithm>
#include <map>
#include <shared_mutex>
#include <unordered_set>

namespace qd {

// Holds the overlay locks of every ancestor (shared), outermost first, then the lock of the
// connection the context reads through, for one read: the ancestors' unsaved rows then stay
// as they are, and a save's commit meanwhile changes no answer (saveToStore). Every thread
// takes these locks in this order; with a reader, a main context's save holds the writer's
// lock and its own overlay lock one after the other, never both.
class ObjectContext::ChainLock {
 public:
  explicit ChainLock(const ObjectContext& context) {
    std::vector<const ObjectContext*> ancestors;
    for (const ObjectContext* a = context.parent_; a; a = a->parent_) ancestors.push_back(a);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) overlays_.emplace_back((*it)->overlayMutex_);
    connection_ = std::unique_lock(context.storeConnection().mutex);
  }

 private:
  std::vector<std::shared_lock<WriterFirstMutex>> overlays_;
  std::unique_lock<std::mutex> connection_;
};

// A stored or overlaid row as a predicate sees it.
class ObjectContext::RowSource : public KeyValueSource {
 public:
  RowSource(const EntityDescription& entity, const std::vector<Value>& values) : entity_(entity), values_(values) {}
  Value valueForKeyPath(const QString& keyPath) const override {
    int index = entity_.indexOf(keyPath);
    if (index >= 0) return values_[index];
    const int source = entity_.jsonKeyListSource(keyPath);
    return source < 0 ? Value() : jsonKeyListValue(values_[source]);
  }

 private:
  const EntityDescription& entity_;
  const std::vector<Value>& values_;
};

namespace {

// A fetch that may give more rows than this reads their ids first; when it gives more, their
// records read their values on first use, this many together.
constexpr int kRowsReadAtFetch = 64;
constexpr size_t kRowsReadTogether = 512;

// "qd_row" among the row ids `rowOf` gives for the items, in one statement whatever their
// number: they come as one JSON array.
template <typename Items, typename RowOf>
SqlFragment amongRows(const Items& items, RowOf rowOf) {
  QByteArray rows = "[";
  for (const auto& item : items) {
    if (rows.size() > 1) rows += ',';
    rows += QByteArray::number(static_cast<qint64>(rowOf(item)));
  }
  rows += ']';
  return {QStringLiteral("\"qd_row\" IN (SELECT value FROM json_each(?))"), {SqlValue::ofText(rows)}};
}

// Lays the pending state `top` of a descendant context over `base`.
template <typename Row, typename State>
void overlayOnto(Row& base, const Row& top, State inserted, State deleted) {
  if (top.state == deleted || top.state == inserted) {
    base = top;
    return;
  }
  if (base.state == deleted) return;
  for (size_t i = 0; i < top.changed.size(); ++i) {
    if (!top.changed[i]) continue;
    base.values[i] = top.values[i];
    base.changed[i] = true;
    if (top.notified[i]) base.notified[i] = true;
  }
}

int compareForSort(const Value& a, const Value& b, SortDescriptor::Comparison comparison) {
  if (a.isNone() || b.isNone()) return a.isNone() == b.isNone() ? 0 : (a.isNone() ? -1 : 1);
  if (comparison != SortDescriptor::Comparison::Plain && a.isString() && b.isString())
    return localizedCompare(a.toString(), b.toString(),
                            comparison == SortDescriptor::Comparison::Localized ? CaseSensitivity::Sensitive
                                                                               : CaseSensitivity::Insensitive);
  if (compareValues(a, ComparisonOperator::Less, b, 0)) return -1;
  if (compareValues(a, ComparisonOperator::Greater, b, 0)) return 1;
  return 0;
}

}  // namespace

// The overlay's part in a fetch. A pending row that only changed attributes the predicate
// does not read matches as its stored row does, so SQL decides it and it costs nothing
// here; only inserted and deleted rows and rows with changes the predicate reads are
// looked at one by one. A fetch in a context with many unsaved rows thus stays cheap when
// it asks for attributes those rows did not change (a sync run looking up records by uid).
struct ObjectContext::OverlayPass {
  bool any = false;                      // the chain holds unsaved rows of the entity
  std::unordered_set<ObjectId> decided;  // rows whose stored form must not be used
  std::vector<StoredRow> matched;        // of those, the ones that match, in full
};

namespace {

void markReadAttributes(const Predicate& predicate, const EntityDescription& entity, std::vector<int>& read,
                        bool& unknown) {
  if (predicate.kind() == Predicate::Kind::Comparison) {
    for (const Expression* side : {&predicate.left(), &predicate.right()}) {
      if (!side->isKeyPath()) continue;
      const int index = entity.indexOf(side->keyPath());
      if (index < 0 || side->isCount()) unknown = true;
      else read.push_back(index);
    }
    return;
  }
  for (const Predicate& child : predicate.children()) markReadAttributes(child, entity, read, unknown);
}

// The indexes of the attributes the predicate reads; nothing when it reads more than stored
// attributes.
std::optional<std::vector<int>> readAttributes(const std::optional<Predicate>& predicate,
                                               const EntityDescription& entity) {
  std::vector<int> read;
  bool unknown = false;
  if (predicate) markReadAttributes(*predicate, entity, read, unknown);
  if (unknown) return std::nullopt;
  return read;
}

bool changesAny(const std::vector<bool>& changed, const std::optional<std::vector<int>>& read) {
  if (!read) return true;
  return std::any_of(read->begin(), read->end(), [&](int index) { return changed[index]; });
}

}  // namespace

ObjectContext::OverlayPass ObjectContext::overlayPass(const EntityDescription& entity,
                                                      const std::optional<Predicate>& sqlPart) const {
  std::vector<const ObjectContext*> chain;  // outermost first
  for (const ObjectContext* c = this; c; c = c->parent_) chain.insert(chain.begin(), c);
  const std::optional<std::vector<int>> read = readAttributes(sqlPart, entity);
  const auto matches = [&](const std::vector<Value>& values) {
    return !sqlPart || sqlPart->evaluate(RowSource(entity, values));
  };
  OverlayPass pass;
  // What the unsaved row of `id`, merged over the chain, makes of the fetch.
  const auto decide = [&](ObjectId id, const PendingRow& row) {
    if (row.state == RowState::Updated && !changesAny(row.changed, read)) return;
    if (!pass.decided.insert(id).second) return;
    if (row.state == RowState::Deleted) return;
    if (row.state == RowState::Inserted) {
      if (matches(row.values)) pass.matched.push_back(StoredRow{id, 0, row.values, true});
      return;
    }
    std::optional<StoredRow> full = fullRow(id, row, nullptr);  // a row gone meanwhile matches nothing
    if (full && matches(full->values)) pass.matched.push_back(std::move(*full));
  };
  if (!read) {
    for (size_t level = 0; level < chain.size(); ++level) {
      for (const auto& [id, own] : chain[level]->overlay_) {
        if (id.entity != entity.index()) continue;
        pass.any = true;
        // A row held by several levels is taken once, merged, at its outermost level.
        const auto heldAt = [&id](const ObjectContext* c) { return c->overlay_.count(id) > 0; };
        if (std::any_of(chain.begin(), chain.begin() + level, heldAt)) continue;
        std::optional<PendingRow> merged;
        if (std::any_of(chain.begin() + level + 1, chain.end(), heldAt)) merged = mergedOverlayRow(id);
        decide(id, merged ? *merged : own);
      }
    }
    return pass;
  }
  // Only the rows the index names for what the predicate reads can differ from their stored
  // form; the others are left to SQL without being visited.
  const auto visit = [&](const std::vector<ObjectId>& ids) {
    for (ObjectId id : ids) {
      if (pass.decided.count(id)) continue;
      const PendingRow* held = nullptr;
      int holders = 0;
      for (const ObjectContext* c : chain)
        if (auto row = c->overlay_.find(id); row != c->overlay_.end()) {
          held = &row->second;
          ++holders;
        }
      if (holders == 0) continue;  // no longer pending
      if (holders == 1) decide(id, *held);
      else decide(id, *mergedOverlayRow(id));
    }
  };
  for (const ObjectContext* c : chain) {
    const auto indexed = c->overlayIndex_.find(entity.index());
    if (indexed == c->overlayIndex_.end()) continue;
    const OverlayIndex& index = indexed->second;
    if (!pass.any)
      pass.any = std::any_of(index.all.begin(), index.all.end(), [&](ObjectId id) { return c->overlay_.count(id) > 0; });
    visit(index.whole);
    for (int attribute : *read)
      if (static_cast<size_t>(attribute) < index.byAttribute.size()) visit(index.byAttribute[attribute]);
  }
  return pass;
}

std::optional<ObjectContext::PendingRow> ObjectContext::mergedOverlayRow(ObjectId id) const {
  std::vector<const ObjectContext*> chain;
  for (const ObjectContext* c = this; c; c = c->parent_) chain.push_back(c);
  std::optional<PendingRow> merged;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto row = (*it)->overlay_.find(id);
    if (row == (*it)->overlay_.end()) continue;
    if (!merged) merged = row->second;
    else overlayOnto(*merged, row->second, RowState::Inserted, RowState::Deleted);
  }
  return merged;
}

std::optional<StoredRow> ObjectContext::fullRow(ObjectId id, const PendingRow& row, StoreError* error) const {
  if (row.state == RowState::Deleted) return std::nullopt;
  if (row.state == RowState::Inserted) return StoredRow{id, 0, row.values, true};
  auto stored = store_->selectRow(storeConnection(), id, error);
  if (!stored) return std::nullopt;
  for (size_t i = 0; i < row.changed.size(); ++i)
    if (row.changed[i]) stored->values[i] = row.values[i];
  return stored;
}

std::optional<StoredRow> ObjectContext::resolveRow(ObjectId id, StoreError* error) const {
  ChainLock lock(*this);
  if (auto pending = mergedOverlayRow(id)) return fullRow(id, *pending, error);
  return store_->selectRow(storeConnection(), id, error);
}

void ObjectContext::loadValue(const Record& record, int index) const {
  Value value;
  {
    ChainLock lock(*this);
    std::optional<PendingRow> pending = mergedOverlayRow(record.id_);
    if (pending && (pending->state == RowState::Inserted || pending->changed[index])) {
      value = pending->values[index];
    } else {
      StoreError error;
      auto stored = store_->selectValue(storeConnection(), record.id_, index, &error);
      if (!stored) {
        LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt,
                                   error.message + ": " + error.details.join("; "));
        return;
      }
      value = std::move(*stored);
    }
  }
  record.values_[index] = std::move(value);
  record.loaded_[index] = true;
}

RecordPtr ObjectContext::registeredRecord(ObjectId id) const {
  auto it = registered_.find(id);
  return it == registered_.end() ? nullptr : it->second.lock();
}

RecordPtr ObjectContext::recordOfStoredRow(ObjectId id) {
  if (RecordPtr record = registeredRecord(id)) return record;
  RecordPtr record = Record::make(model().entity(id.entity));
  record->id_ = id;
  record->context_ = this;
  registered_[id] = record;
  if (registered_.size() >= sweepRegisteredAt_) {
    std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
    sweepRegisteredAt_ = std::max<size_t>(1024, 2 * registered_.size());
  }
  return record;
}

RecordPtr ObjectContext::materialize(StoredRow&& row) {
  RecordPtr record = recordOfStoredRow(row.id);
  if (overlay_.count(row.id)) return record;  // its own unsaved values win
  record->unread_.reset();
  record->version_ = row.version;
  record->attachValues(std::move(row.values), row.withLarge);
  return record;
}

void ObjectContext::appendUnreadRecords(const EntityDescription& entity, const std::vector<int64_t>& rows,
                                        std::vector<RecordPtr>& records) {
  for (size_t first = 0; first < rows.size(); first += kRowsReadTogether) {
    const size_t last = std::min(rows.size(), first + kRowsReadTogether);
    auto group = std::make_shared<UnreadRows>(UnreadRows{entity.index(), {rows.begin() + first, rows.begin() + last}});
    for (size_t i = first; i < last; ++i) {
      const ObjectId id{entity.index(), rows[i]};
      RecordPtr record = recordOfStoredRow(id);
      // Held with its own unsaved values, it keeps them; else it reads the stored ones again,
      // as a fetch that reads them at once would have replaced them.
      if (!overlay_.count(id)) {
        record->unread_ = group;
        record->values_.clear();
        record->loaded_.clear();
      }
      records.push_back(std::move(record));
    }
  }
}

void ObjectContext::readStoredValues(const Record& record) const {
  const std::shared_ptr<const UnreadRows> group = record.unread_;
  if (!group) return;
  std::vector<RecordPtr> waiting;
  waiting.reserve(group->rows.size());
  for (int64_t row : group->rows)
    if (RecordPtr held = registeredRecord(ObjectId{group->entity, row}); held && held->unread_) waiting.push_back(held);
  const bool held = std::any_of(waiting.begin(), waiting.end(), [&](const RecordPtr& r) { return r.get() == &record; });
  if (!held) waiting.push_back(std::const_pointer_cast<Record>(record.shared_from_this()));
  // In row order, as the rows are read.
  std::sort(waiting.begin(), waiting.end(), [](const RecordPtr& a, const RecordPtr& b) { return a->id_.row < b->id_.row; });
  const EntityDescription& entity = model().entity(group->entity);
  const SqlFragment where = amongRows(waiting, [](const RecordPtr& r) { return r->id_.row; });
  std::vector<StoredRow> read(waiting.size());
  {
    ChainLock lock(*this);
    StoreError error;
    auto selected = store_->selectRows(storeConnection(), entity, where, QString(), 0, 0, &error);
    if (!selected) {
      LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt,
                                 error.message + ": " + error.details.join("; "));
      return;
    }
    bool pendingAny = false;
    for (const ObjectContext* c = this; c && !pendingAny; c = c->parent_) pendingAny = !c->overlay_.empty();
    auto stored = selected->begin();
    for (size_t k = 0; k < waiting.size(); ++k) {
      const ObjectId id = waiting[k]->id_;
      while (stored != selected->end() && stored->id.row < id.row) ++stored;
      if (stored != selected->end() && stored->id.row == id.row) {
        read[k] = std::move(*stored);
      } else {  // gone from the store since the fetch: nothing stored to read
        read[k].values.resize(entity.attributeCount());
        read[k].withLarge = true;
      }
      if (!pendingAny) continue;
      if (std::optional<PendingRow> pending = mergedOverlayRow(id))
        for (size_t i = 0; i < pending->changed.size(); ++i)
          if (pending->state == RowState::Inserted || pending->changed[i]) read[k].values[i] = pending->values[i];
    }
  }
  for (size_t k = 0; k < waiting.size(); ++k) {
    Record& r = *waiting[k];
    r.unread_.reset();
    r.version_ = read[k].version;
    r.attachValues(std::move(read[k].values), read[k].withLarge);
  }
}

RecordPtr ObjectContext::existingObject(ObjectId id, StoreError* error) {
  checkQueue(__func__);
  if (!id.isValid() || id.entity < 0 || id.entity >= static_cast<int>(model().entities().size())) return nullptr;
  if (RecordPtr record = registeredRecord(id)) return record;
  auto row = resolveRow(id, error);
  return row ? materialize(std::move(*row)) : nullptr;
}

std::vector<RecordPtr> ObjectContext::loadStoredRecords(const std::vector<ObjectId>& ids) {
  std::map<int, std::vector<int64_t>> rowsByEntity;
  for (ObjectId id : ids)
    if (id.isValid() && !registeredRecord(id)) rowsByEntity[id.entity].push_back(id.row);
  std::vector<StoredRow> rows;
  {
    ChainLock lock(*this);
    for (const auto& [entity, rowIds] : rowsByEntity) {
      const SqlFragment where = amongRows(rowIds, [](int64_t row) { return row; });
      auto selected =
          store_->selectRows(storeConnection(), model().entity(entity), where, QString(), 0, 0, nullptr);
      if (!selected) continue;  // existingObject asks for them one by one
      for (StoredRow& row : *selected)
        if (!mergedOverlayRow(row.id)) rows.push_back(std::move(row));
    }
  }
  std::vector<RecordPtr> records;
  records.reserve(rows.size());
  for (StoredRow& row : rows) records.push_back(materialize(std::move(row)));
  return records;
}

QHash<QString, Value> ObjectContext::referencedValues(const SortDescriptor& descriptor) {
  QHash<QString, Value> values;
  if (descriptor.referencedEntity.isEmpty()) return values;
  // The referenced entities (contacts, categories) are small next to the sorted one.
  auto records = execute(FetchRequest(descriptor.referencedEntity), nullptr);
  if (!records) return values;
  for (const RecordPtr& record : *records) {
    const Value uid = record->primitiveValue(QStringLiteral("uid"));
    if (uid.isString()) values.insert(uid.toString(), record->primitiveValue(descriptor.referencedKey));
  }
  return values;
}

namespace {

// Replaces each referencing uid by the referenced value, for the descriptors that have one.
void resolveReferences(std::vector<Value>& sortValues, const std::vector<QHash<QString, Value>>& referenced,
                       const std::vector<SortDescriptor>& sort) {
  for (size_t i = 0; i < sort.size(); ++i) {
    if (sort[i].referencedEntity.isEmpty()) continue;
    sortValues[i] = sortValues[i].isString() ? referenced[i].value(sortValues[i].toString()) : Value();
  }
}

bool sortsBefore(const std::vector<Value>& a, int64_t rowA, const std::vector<Value>& b, int64_t rowB,
                 const std::vector<SortDescriptor>& sort) {
  for (size_t i = 0; i < sort.size(); ++i) {
    const int c = compareForSort(a[i], b[i], sort[i].comparison);
    if (c != 0) return sort[i].ascending ? c < 0 : c > 0;
  }
  return rowA < rowB;
}

}  // namespace

void ObjectContext::sortRecords(std::vector<RecordPtr>& records, const std::vector<SortDescriptor>& sort) {
  std::vector<QHash<QString, Value>> referenced;
  for (const SortDescriptor& descriptor : sort) referenced.push_back(referencedValues(descriptor));
  std::vector<std::pair<std::vector<Value>, RecordPtr>> keyed;
  keyed.reserve(records.size());
  for (RecordPtr& record : records) {
    std::vector<Value> values;
    for (const SortDescriptor& descriptor : sort) values.push_back(record->value(descriptor.key));
    resolveReferences(values, referenced, sort);
    keyed.emplace_back(std::move(values), std::move(record));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return sortsBefore(a.first, a.second->id_.row, b.first, b.second->id_.row, sort);
  });
  for (size_t i = 0; i < records.size(); ++i) records[i] = std::move(keyed[i].second);
}

bool ObjectContext::chainHoldsRowsOf(const QString& entityName) const {
  const EntityDescription* entity = model().entity(entityName);
  if (!entity) return false;
  for (const ObjectContext* c = this; c; c = c->parent_)
    for (const auto& [id, row] : c->overlay_)
      if (id.entity == entity->index()) return true;
  return false;
}

namespace {

const EntityDescription* entityOrError(const ObjectModel& model, const QString& name, StoreError* error) {
  const EntityDescription* entity = model.entity(name);
  if (!entity && error) {
    error->message = "fetch of an unknown entity";
    error->details = {"no entity named \"" + name + "\""};
  }
  return entity;
}

template <typename T>
void applyWindow(std::vector<T>& items, int offset, int limit) {
  if (offset > 0) items.erase(items.begin(), items.begin() + std::min<size_t>(offset, items.size()));
  if (limit > 0 && items.size() > static_cast<size_t>(limit)) items.resize(limit);
}

}  // namespace

std::optional<std::vector<RecordPtr>> ObjectContext::execute(const FetchRequest& request, StoreError* error) {
  checkQueue(__func__);
  const EntityDescription* entity = entityOrError(model(), request.entityName, error);
  if (!entity) return std::nullopt;
  CompiledPredicate compiled;
  std::optional<QString> order = compileSortOrder(request.sortDescriptors, *entity, model());
  std::vector<StoredRow> rows;
  std::vector<int64_t> unreadRows;  // rows whose values are read on first use
  bool overlaid = false;
  bool windowInSql = false;
  {
    ChainLock lock(*this);
    compiled = compilePredicate(request.predicate, *entity, titleKeysFor(*entity));
    OverlayPass overlay = overlayPass(*entity, compiled.sqlPart);
    overlaid = overlay.any;
    windowInSql = !overlaid && !compiled.remainder && order;
    const int limit = windowInSql ? request.fetchLimit : 0;
    const int offset = windowInSql ? request.fetchOffset : 0;
    // When SQL alone selects and orders the rows, a fetch that may give many takes their ids
    // and leaves their values to be read on first use: stepping and decoding every column of
    // many rows is most of the cost of a fetch, and a list shows few of them at a time.
    if (windowInSql && request.valuesOnFirstUse && (limit <= 0 || limit > kRowsReadAtFetch)) {
      // Sorted without a limit, the sort values are read in table order and ordered here: SQL
      // would walk an index in order and look up each row's other columns. (Unsorted, SQL
      // gives the rows in table order as they come.)
      const bool orderHere = limit <= 0 && !request.sortDescriptors.empty();
      const std::optional<std::vector<StoredOrderTerm>> terms =
          orderHere ? storedOrderTerms(request.sortDescriptors, *entity, model()) : std::nullopt;
      StoreConnection& connection = storeConnection();
      auto ids = terms ? store_->selectOrderedRowIds(connection, *entity, compiled.where, *terms, error)
                       : store_->selectRowIds(connection, *entity, compiled.where, error, *order, limit, offset);
      if (!ids) return std::nullopt;
      unreadRows = std::move(*ids);
      if (terms) unreadRows.erase(unreadRows.begin(), unreadRows.begin() + std::min<size_t>(offset, unreadRows.size()));
    } else {
      auto selected = store_->selectRows(storeConnection(), *entity, compiled.where, order.value_or(QString()), limit,
                                         offset, error);
      if (!selected) return std::nullopt;
      rows = std::move(*selected);
    }
    if (overlaid) {
      std::erase_if(rows, [&](const StoredRow& row) { return overlay.decided.count(row.id) > 0; });
      // The other unsaved rows matched as stored; they carry their unsaved values.
      for (StoredRow& row : rows)
        if (std::optional<PendingRow> pending = mergedOverlayRow(row.id))
          for (size_t i = 0; i < pending->changed.size(); ++i)
            if (pending->changed[i]) row.values[i] = pending->values[i];
      std::move(overlay.matched.begin(), overlay.matched.end(), std::back_inserter(rows));
    }
  }
  std::vector<RecordPtr> records;
  records.reserve(rows.size() + unreadRows.size());
  for (StoredRow& row : rows) records.push_back(materialize(std::move(row)));
  appendUnreadRecords(*entity, unreadRows, records);
  // Few rows are read at once, as they would have been with their ids.
  if (!unreadRows.empty() && unreadRows.size() <= static_cast<size_t>(kRowsReadAtFetch))
    readStoredValues(*records.front());
  if (compiled.remainder)
    std::erase_if(records, [&](const RecordPtr& record) { return !compiled.remainder->evaluate(*record); });
  if (!windowInSql) {
    if (overlaid || !order) sortRecords(records, request.sortDescriptors);
    applyWindow(records, request.fetchOffset, request.fetchLimit);
  }
  return records;
}

std::optional<std::vector<ObjectId>> ObjectContext::fetchObjectIds(const FetchRequest& request, StoreError* error) {
  checkQueue(__func__);
  const EntityDescription* entity = entityOrError(model(), request.entityName, error);
  if (!entity) return std::nullopt;
  const std::vector<SortDescriptor>& sort = request.sortDescriptors;
  const std::optional<std::vector<StoredOrderTerm>> terms = storedOrderTerms(sort, *entity, model());
  std::vector<int> columns;
  for (const SortDescriptor& descriptor : sort) columns.push_back(entity->indexOf(descriptor.key));
  std::vector<ObjectId> ids;
  std::vector<std::pair<std::vector<Value>, ObjectId>> rows;  // sort values, then the id
  bool inMemory = !terms;
  {
    ChainLock lock(*this);
    const CompiledPredicate compiled = compilePredicate(request.predicate, *entity, titleKeysFor(*entity));
    inMemory = inMemory || compiled.remainder.has_value();
    if (!inMemory) {
      OverlayPass overlay = overlayPass(*entity, compiled.sqlPart);
      const bool referencePending = std::any_of(sort.begin(), sort.end(), [&](const SortDescriptor& descriptor) {
        return !descriptor.referencedEntity.isEmpty() && chainHoldsRowsOf(descriptor.referencedEntity);
      });
      if (!overlay.any && !referencePending) {
        auto stored = store_->selectOrderedRowIds(storeConnection(), *entity, compiled.where, *terms, error);
        if (!stored) return std::nullopt;
        ids.reserve(stored->size());
        for (int64_t row : *stored) ids.push_back(ObjectId{entity->index(), row});
        applyWindow(ids, request.fetchOffset, request.fetchLimit);
        return ids;
      }
      // Unsaved rows may sort elsewhere than stored: read every row's sort values and order here.
      auto stored = store_->selectRowValues(storeConnection(), *entity, compiled.where, columns, error);
      if (!stored) return std::nullopt;
      rows.reserve(stored->size() + overlay.matched.size());
      for (auto& [row, values] : *stored) {
        const ObjectId id{entity->index(), row};
        if (overlay.decided.count(id)) continue;
        if (std::optional<PendingRow> pending = mergedOverlayRow(id))
          for (size_t i = 0; i < columns.size(); ++i)
            if (pending->changed[columns[i]]) values[i] = pending->values[columns[i]];
        rows.emplace_back(std::move(values), id);
      }
      for (const StoredRow& row : overlay.matched) {
        std::vector<Value> values;
        for (int column : columns) values.push_back(row.values[column]);
        rows.emplace_back(std::move(values), row.id);
      }
    }
  }
  if (inMemory) {
    auto records = execute(request, error);
    if (!records) return std::nullopt;
    for (const RecordPtr& record : *records) ids.push_back(record->objectId());
    return ids;
  }
  std::vector<QHash<QString, Value>> referenced;
  for (const SortDescriptor& descriptor : sort) referenced.push_back(referencedValues(descriptor));
  for (auto& row : rows) resolveReferences(row.first, referenced, sort);
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return sortsBefore(a.first, a.second.row, b.first, b.second.row, sort);
  });
  ids.reserve(rows.size());
  for (const auto& row : rows) ids.push_back(row.second);
  applyWindow(ids, request.fetchOffset, request.fetchLimit);
  return ids;
}

std::optional<int64_t> ObjectContext::count(const FetchRequest& request, StoreError* error) {
  checkQueue(__func__);
  const EntityDescription* entity = entityOrError(model(), request.entityName, error);
  if (!entity) return std::nullopt;
  int64_t n = 0;
  bool inMemory = false;
  {
    ChainLock lock(*this);
    CompiledPredicate compiled = compilePredicate(request.predicate, *entity, titleKeysFor(*entity));
    inMemory = compiled.remainder.has_value();
    const OverlayPass overlay = inMemory ? OverlayPass{} : overlayPass(*entity, compiled.sqlPart);
    if (inMemory) {
      // counted below, by a fetch that takes the locks itself
    } else if (!overlay.any) {
      auto stored = store_->count(storeConnection(), *entity, compiled.where, error);
      if (!stored) return std::nullopt;
      n = *stored;
    } else {
      auto ids = store_->selectRowIds(storeConnection(), *entity, compiled.where, error);
      if (!ids) return std::nullopt;
      for (int64_t row : *ids)
        if (!overlay.decided.count(ObjectId{entity->index(), row})) ++n;
      n += static_cast<int64_t>(overlay.matched.size());
    }
  }
  if (inMemory) return countInMemory(request, error);
  n = std::max<int64_t>(0, n - request.fetchOffset);
  if (request.fetchLimit > 0) n = std::min<int64_t>(n, request.fetchLimit);
  return n;
}

std::optional<int64_t> ObjectContext::countInMemory(const FetchRequest& request, StoreError* error) {
  FetchRequest unsorted = request;
  unsorted.sortDescriptors.clear();
  auto records = execute(unsorted, error);
  if (!records) return std::nullopt;
  return static_cast<int64_t>(records->size());
}

TitleKeys ObjectContext::titleKeysFor(const EntityDescription& entity) const {
  if (entity.titleKeys().isEmpty()) return TitleKeys::InSql;
  std::vector<int> read = {entity.index()};
  for (const TitleKey& key : entity.titleKeys()) read.push_back(key.target->index());
  for (const ObjectContext* c = this; c; c = c->parent_) {
    for (int index : read) {
      const auto indexed = c->overlayIndex_.find(index);
      if (indexed == c->overlayIndex_.end()) continue;
      const std::vector<ObjectId>& ids = indexed->second.all;
      if (std::any_of(ids.begin(), ids.end(), [c](ObjectId id) { return c->overlay_.count(id) > 0; }))
        return TitleKeys::InMemory;
    }
  }
  return TitleKeys::InSql;
}

std::optional<std::vector<Value>> ObjectContext::execute(const GroupedCountRequest& request, StoreError* error) {
  checkQueue(__func__);
  const EntityDescription* entity = entityOrError(model(), request.entityName, error);
  if (!entity) return std::nullopt;
  CompiledPredicate compiled = compilePredicate(request.predicate, *entity);
  std::vector<int> groupBy;
  for (const QString& key : request.groupByKeys) groupBy.push_back(entity->indexOf(key));
  bool groupable = std::find(groupBy.begin(), groupBy.end(), -1) == groupBy.end();
  if (compiled.remainder || !groupable) {
    if (error) {
      error->message = "grouped count needs stored keys";
      error->details = {"cannot count " + entity->name() + " by " + request.groupByKeys.join(", ") +
                        (compiled.remainder ? " where " + compiled.remainder->description() : QString())};
    }
    return std::nullopt;
  }
  std::lock_guard lock(storeConnection().mutex);
  return store_->groupedCounts(storeConnection(), *entity, compiled.where, groupBy, request.countName, error);
}

bool ObjectContext::execute(const StoredValuesRequest& request,
                            const std::function<void(const std::vector<Value>&)>& visit, StoreError* error) {
  std::vector<Value> values;
  return visitStoredRows(
      request,
      [&](const StoredRowView& row) {
        values.resize(row.size());
        for (size_t i = 0; i < values.size(); ++i) values[i] = row.value(i);
        visit(values);
      },
      error);
}

bool ObjectContext::visitStoredRows(const StoredValuesRequest& request,
                                    const std::function<void(const StoredRowView&)>& visit, StoreError* error) {
  checkQueue(__func__);
  const EntityDescription* entity = entityOrError(model(), request.entityName, error);
  if (!entity) return false;
  CompiledPredicate compiled = compilePredicate(request.predicate, *entity);
  std::vector<int> columns;
  for (const QString& key : request.keys) columns.push_back(entity->indexOf(key));
  std::vector<SqlFragment> conditions;
  bool compiles = !compiled.remainder;
  for (const Predicate& condition : request.conditions) {
    CompiledPredicate part = compilePredicate(condition, *entity);
    compiles = compiles && !part.remainder;
    conditions.push_back(std::move(part.where));
  }
  if (!compiles || std::find(columns.begin(), columns.end(), -1) != columns.end()) {
    if (error) {
      error->message = "stored values need stored keys";
      error->details = {"cannot read " + request.keys.join(", ") + " of " + entity->name()};
    }
    return false;
  }
  std::lock_guard lock(storeConnection().mutex);
  return store_->visitValues(storeConnection(), *entity, compiled.where, columns, conditions, request.rowNumbers, visit,
                             error);
}


bool ObjectContext::readValues(const QString& entityName, const std::vector<ObjectId>& ids, const QStringList& keys,
                               const std::function<void(size_t position, std::vector<Value>& values)>& visit,
                               StoreError* error) {
  checkQueue(__func__);
  const EntityDescription* entity = entityOrError(model(), entityName, error);
  if (!entity) return false;
  std::vector<int> columns;
  for (const QString& key : keys) columns.push_back(entity->indexOf(key));
  if (std::find(columns.begin(), columns.end(), -1) != columns.end()) {
    if (error) {
      error->message = "stored values need stored keys";
      error->details = {"cannot read " + keys.join(", ") + " of " + entity->name()};
    }
    return false;
  }
  // The positions by row, so that a row read finds its positions (an id may be listed twice).
  std::vector<std::pair<int64_t, size_t>> positions;
  positions.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i].isValid() && ids[i].entity == entity->index()) positions.emplace_back(ids[i].row, i);
  std::sort(positions.begin(), positions.end());
  if (positions.empty()) return true;
  const auto positionsOf = [&positions](int64_t row) {
    return std::equal_range(positions.begin(), positions.end(), std::pair<int64_t, size_t>{row, 0},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
  };
  const auto listed = [&](int64_t row) {
    const auto [first, last] = positionsOf(row);
    return first != last;
  };
  std::vector<Value> values(columns.size());
  const auto hand = [&](int64_t row) {
    const auto [first, last] = positionsOf(row);
    for (auto it = first; it != last; ++it) {
      if (std::next(it) == last) {
        visit(it->second, values);
        break;
      }
      std::vector<Value> copy = values;  // the visitor may move from what it gets
      visit(it->second, copy);
    }
    values.resize(columns.size());
  };

  // Held to the end, so that the values are those of one moment.
  ChainLock lock(*this);
  // The listed rows the chain holds unsaved, merged over the chain: made ones are read from
  // it alone, changed ones from their stored row with the changes laid over it.
  std::unordered_map<int64_t, PendingRow> pending;
  for (const ObjectContext* c = this; c; c = c->parent_)
    for (const auto& [id, row] : c->overlay_)
      if (id.entity == entity->index() && !pending.count(id.row) && listed(id.row))
        pending.emplace(id.row, *mergedOverlayRow(id));
  for (const auto& [row, state] : pending) {
    if (state.state != RowState::Inserted) continue;
    for (size_t k = 0; k < columns.size(); ++k) values[k] = state.values[columns[k]];
    hand(row);
  }
  const SqlFragment where = amongRows(positions, [](const auto& position) { return position.first; });
  return store_->visitValues(
      storeConnection(), *entity, where, columns, {}, true,
      [&](const StoredRowView& stored) {
        const int64_t row = stored.integer(stored.size() - 1);
        const auto found = pending.find(row);
        if (found != pending.end() && found->second.state != RowState::Updated) return;
        for (size_t k = 0; k < columns.size(); ++k)
          values[k] = found != pending.end() && found->second.changed[columns[k]] ? found->second.values[columns[k]]
                                                                                 : stored.value(k);
        hand(row);
      },
      error);
}

}  // namespace qd
