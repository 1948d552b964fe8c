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
  QHash<QString, Counts> byMember;
  Counts none;
  std::vector<std::pair<qint64, Counts>> byDate;  // by milliseconds since 1970, sorted

  Counts count(const DocumentGrouping& grouping) const {
    if (grouping.kind != DocumentGrouping::Kind::Range) {
      if (grouping.member.isNone()) return none;
      auto found = byMember.find(grouping.member.toString());
      return found == byMember.end() ? Counts{} : found.value();
    }
    const qint64 start = grouping.start.toMSecsSinceEpoch(), end = grouping.end.toMSecsSinceEpoch();
    auto first = std::lower_bound(byDate.begin(), byDate.end(), start,
                                  [](const auto& entry, qint64 instant) { return entry.first < instant; });
    Counts total;
    for (auto it = first; it != byDate.end() && it->first < end; ++it) {
      total.live += it->second.live;
      total.unconfirmed += it->second.unconfirmed;
    }
    return total;
  }
};

using Tables = std::map<QString, GroupTable>;  // by grouping key

// What one pass over the stored documents answers: the grouped tables of the live documents
// and the counts of the other nodes' predicates.
struct StoredPass {
  Tables tables;
  std::map<QString, int64_t> single;
};

// Reads the grouping keys, the confirmation, the live flag and one flag per other predicate
// of every stored document; nothing when the store cannot answer.
std::optional<StoredPass> storedPass(const std::map<QString, DocumentGrouping::Kind>& kinds,
                                     const std::map<QString, Predicate>& single, ObjectContext& context) {
  StoredValuesRequest request(kDocuments);
  for (const auto& [key, kind] : kinds) request.keys << key;
  request.keys << QStringLiteral("confirmed");
  request.conditions.push_back(livePredicate());
  for (const auto& [key, predicate] : single) request.conditions.push_back(predicate);
  const size_t liveColumn = kinds.size() + 1;

  StoredPass pass;
  std::vector<int64_t> singleCounts(single.size());
  // Milliseconds, not QDateTime: comparing those goes through time zones, once per row.
  std::map<QString, QHash<qint64, GroupTable::Counts>> byDate;
  // Each column's table, looked up once rather than once a row.
  struct Column {
    DocumentGrouping::Kind kind;
    GroupTable* table;
    QHash<qint64, GroupTable::Counts>* dates;
  };
  std::vector<Column> columns;
  for (const auto& [key, kind] : kinds) columns.push_back({kind, &pass.tables[key], &byDate[key]});
  QHash<QByteArray, ValueArray> keyLists;  // stored JSON texts repeat: each is read once
  auto add = [](GroupTable::Counts& counts, bool unconfirmed) {
    ++counts.live;
    if (unconfirmed) ++counts.unconfirmed;
  };
  StoreError error;
  const bool read = context.execute(
      request,
      [&](const std::vector<Value>& row) {
        for (size_t i = 0; i < singleCounts.size(); ++i)
          if (row[liveColumn + 1 + i].toBool()) ++singleCounts[i];
        if (!row[liveColumn].toBool()) return;
        const Value& confirmed = row[liveColumn - 1];
        const bool unconfirmed = !(confirmed.isBool() && confirmed.toBool());
        for (size_t column = 0; column < columns.size(); ++column) {
          const Value& value = row[column];
          GroupTable& table = *columns[column].table;
          switch (columns[column].kind) {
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
              if (value.isDate()) add((*columns[column].dates)[value.toDate().toMSecsSinceEpoch()], unconfirmed);
              break;
          }
        }
      },
      &error);
  if (!read) return std::nullopt;
  for (auto& [key, dates] : byDate) {
    std::vector<std::pair<qint64, GroupTable::Counts>>& sorted = pass.tables[key].byDate;
    for (auto it = dates.begin(); it != dates.end(); ++it) sorted.emplace_back(it.key(), it.value());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  size_t i = 0;
  for (const auto& [key, predicate] : single) pass.single[key] = singleCounts[i++];
  return pass;
}

}  // namespace

QString badgeCountKey(const TreeObject& node) {
  return node.badgePredicate() ? node.badgePredicate()->description() : QString();
}

QString recordCountKey(const TreeObject& node) {
  return node.predicate() ? QStringLiteral("records:") + node.predicate()->description() : QString();
}

std::map<QString, int64_t> countBadges(const TreeContent& nodes, ObjectContext& context, bool storedOnly) {
  // The counts wanted: grouped ones by node, the others by key.
  struct Wanted {
    QString key;
    const TreeObject* node;
    bool unconfirmed;
  };
  std::vector<Wanted> grouped;
  std::map<QString, Predicate> single;
  std::map<QString, DocumentGrouping::Kind> kinds;
  auto want = [&](const QString& key, const TreeObject& node, const Predicate& predicate, bool unconfirmed) {
    if (key.size() < 2) return;
    if (storedOnly && node.grouping()) {
      grouped.push_back({key, &node, unconfirmed});
      kinds.emplace(node.grouping()->key, node.grouping()->kind);
    } else {
      single.emplace(key, predicate);
    }
  };
  forEachNode(nodes, [&](TreeObject& node) {
    if (node.badgePredicate()) want(badgeCountKey(node), node, *node.badgePredicate(), true);
    if (node.objectId() && node.predicate()) want(recordCountKey(node), node, *node.predicate(), false);
  });

  std::map<QString, int64_t> counted;
  std::optional<StoredPass> pass = storedOnly ? storedPass(kinds, single, context) : std::nullopt;
  if (pass) {
    counted = std::move(pass->single);
    for (const Wanted& w : grouped) {
      auto table = pass->tables.find(w.node->grouping()->key);
      const GroupTable::Counts counts =
          table == pass->tables.end() ? GroupTable::Counts{} : table->second.count(*w.node->grouping());
      counted[w.key] = w.unconfirmed ? counts.unconfirmed : counts.live;
    }
    return counted;
  }
  for (const Wanted& w : grouped)
    single.emplace(w.key, w.unconfirmed ? *w.node->badgePredicate() : *w.node->predicate());
  for (const auto& [key, predicate] : single) counted[key] = qyCount(context, kDocuments, predicate);
  return counted;
}

}  // namespace qd
