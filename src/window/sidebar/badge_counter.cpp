#include "window/sidebar/badge_counter.h"

#include "platform/store/context_operations.h"
#include "platform/store/entity_model.h"
#include "window/sidebar/sidebar_predicates.h"

#include <QHash>

#include <algorithm>

namespace qd {
namespace {

const QString kDocuments = QStringLiteral("DocumentSchema");
const QString kCount = QStringLiteral("count");

// The live documents by one grouping key, split by confirmation: counts by attribute text or
// key-list member (and of those without a value or with an empty list), or by date.
struct GroupTable {
  struct Counts {
    int64_t live = 0;
    int64_t unconfirmed = 0;
  };
  std::map<QString, Counts> byMember;
  Counts none;
  std::vector<std::pair<QDateTime, Counts>> byDate;  // sorted

  Counts count(const DocumentGrouping& grouping) const {
    if (grouping.kind != DocumentGrouping::Kind::Range) {
      if (grouping.member.isNone()) return none;
      auto found = byMember.find(grouping.member.toString());
      return found == byMember.end() ? Counts{} : found->second;
    }
    auto first = std::lower_bound(byDate.begin(), byDate.end(), grouping.start,
                                  [](const auto& entry, const QDateTime& date) { return entry.first < date; });
    Counts total;
    for (auto it = first; it != byDate.end() && it->first < grouping.end; ++it) {
      total.live += it->second.live;
      total.unconfirmed += it->second.unconfirmed;
    }
    return total;
  }
};

using Tables = std::map<QString, GroupTable>;  // by grouping key

// One pass over the live stored documents reading the grouping keys the nodes use and the
// confirmation; nothing when the store cannot answer.
std::optional<Tables> groupedTables(const TreeContent& nodes, ObjectContext& context) {
  std::map<QString, DocumentGrouping::Kind> kinds;
  forEachNode(nodes, [&](TreeObject& node) {
    if (node.grouping()) kinds.emplace(node.grouping()->key, node.grouping()->kind);
  });
  if (kinds.empty()) return Tables{};
  StoredValuesRequest request(kDocuments);
  request.predicate = livePredicate();
  for (const auto& [key, kind] : kinds) request.keys << key;
  request.keys << QStringLiteral("confirmed");
  Tables tables;
  std::map<QString, std::map<QDateTime, GroupTable::Counts>> byDate;
  QHash<QByteArray, ValueArray> keyLists;  // stored JSON texts repeat: each is read once
  auto add = [](GroupTable::Counts& counts, bool unconfirmed) {
    ++counts.live;
    if (unconfirmed) ++counts.unconfirmed;
  };
  StoreError error;
  const bool read = context.execute(
      request,
      [&](const std::vector<Value>& row) {
        const Value& confirmed = row.back();
        const bool unconfirmed = !(confirmed.isBool() && confirmed.toBool());
        size_t column = 0;
        for (const auto& [key, kind] : kinds) {
          const Value& value = row[column++];
          GroupTable& table = tables[key];
          switch (kind) {
            case DocumentGrouping::Kind::Attribute:
              if (value.isString()) add(table.byMember[value.toString()], unconfirmed);
              if (value.isNone()) add(table.none, unconfirmed);
              break;
            case DocumentGrouping::Kind::KeyList: {
              const QByteArray text = value.isString() ? value.toString().toUtf8() : value.toBytes();
              auto found = keyLists.find(text);
              if (found == keyLists.end()) found = keyLists.insert(text, jsonKeyListValue(value).toArray());
              if (found->empty()) add(table.none, unconfirmed);
              for (const Value& member : *found) add(table.byMember[member.toString()], unconfirmed);
              break;
            }
            case DocumentGrouping::Kind::Range:
              if (value.isDate()) add(byDate[key][value.toDate()], unconfirmed);
              break;
          }
        }
      },
      &error);
  if (!read) return std::nullopt;
  for (auto& [key, dates] : byDate) tables[key].byDate.assign(dates.begin(), dates.end());
  return tables;
}

}  // namespace

QString badgeCountKey(const TreeObject& node) {
  return node.badgePredicate() ? node.badgePredicate()->description() : QString();
}

QString recordCountKey(const TreeObject& node) {
  return node.predicate() ? QStringLiteral("records:") + node.predicate()->description() : QString();
}

std::optional<std::vector<Value>> distinctStoredValues(ObjectContext& context, const Predicate& predicate,
                                                       const QString& key) {
  GroupedCountRequest request(kDocuments);
  request.predicate = predicate;
  request.groupByKeys = {key};
  StoreError error;
  std::optional<std::vector<Value>> rows = context.execute(request, &error);
  if (!rows) return std::nullopt;
  std::vector<Value> values;
  for (const Value& row : *rows) values.push_back(row[key]);
  return values;
}

std::map<QString, int64_t> countBadges(const TreeContent& nodes, ObjectContext& context, bool storedOnly) {
  std::map<QString, int64_t> counted;
  const std::optional<Tables> tables = storedOnly ? groupedTables(nodes, context) : std::nullopt;
  // A grouped count, or nothing when the store could not group.
  auto grouped = [&](const TreeObject& node, bool unconfirmed) -> std::optional<int64_t> {
    if (!tables || !node.grouping()) return std::nullopt;
    auto table = tables->find(node.grouping()->key);
    const GroupTable::Counts counts =
        table == tables->end() ? GroupTable::Counts{} : table->second.count(*node.grouping());
    return unconfirmed ? counts.unconfirmed : counts.live;
  };
  // The rest: in one pass over the stored documents, or one count request each.
  std::map<QString, Predicate> single;
  auto count = [&](const QString& key, const Predicate& predicate, std::optional<int64_t> known) {
    if (key.size() < 2 || counted.count(key)) return;
    if (known)
      counted[key] = *known;
    else
      single.emplace(key, predicate);
  };
  forEachNode(nodes, [&](TreeObject& node) {
    if (node.badgePredicate()) count(badgeCountKey(node), *node.badgePredicate(), grouped(node, true));
    if (node.objectId() && node.predicate()) count(recordCountKey(node), *node.predicate(), grouped(node, false));
  });
  if (storedOnly && !single.empty()) {
    StoredCountsRequest request(kDocuments);
    for (const auto& [key, predicate] : single) request.counted.push_back(predicate);
    StoreError error;
    if (std::optional<std::vector<int64_t>> counts = context.execute(request, &error)) {
      size_t i = 0;
      for (const auto& [key, predicate] : single) counted[key] = (*counts)[i++];
      return counted;
    }
  }
  for (const auto& [key, predicate] : single) counted[key] = qyCount(context, kDocuments, predicate);
  return counted;
}

}  // namespace qd
