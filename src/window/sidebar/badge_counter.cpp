#include "window/sidebar/badge_counter.h"

#include "platform/store/compact_key_list.h"
#include "platform/store/context_operations.h"
#include "platform/store/entity_model.h"
#include "window/sidebar/bytes_table.h"
#include "window/sidebar/sidebar_predicates.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace qd {
namespace {

const QString kDocuments = QStringLiteral("DocumentSchema");
const QString kCount = QStringLiteral("count");

// The live documents by one grouping key, split by confirmation: counts by attribute text or
// key-list member as UTF-8 (and of those without a value or with an empty list), or by date.
struct GroupTable {
  struct Counts {
    int64_t live = 0;
    int64_t unconfirmed = 0;
  };
  BytesTable<Counts> byMember;
  Counts none;
  std::vector<std::pair<qint64, Counts>> byDate;  // by milliseconds since 1970, sorted

  Counts count(const DocumentGrouping& grouping) const {
    if (grouping.kind != DocumentGrouping::Kind::Range) {
      if (grouping.member.isNone()) return none;
      const Counts* found = byMember.find(grouping.member.toString().toStdString());
      return found ? *found : Counts{};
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

// One grouping column of the pass and where its rows are added up.
class GroupColumn {
 public:
  GroupColumn(DocumentGrouping::Kind kind, GroupTable& table) : kind_(kind), table_(table) {}

  void add(const StoredRowView& row, size_t column, bool unconfirmed) {
    switch (kind_) {
      case DocumentGrouping::Kind::Attribute:
        tally(row.isNull(column) ? table_.none : table_.byMember[row.bytes(column)], unconfirmed);
        break;
      case DocumentGrouping::Kind::KeyList:
        if (compactKeyListMembers(row.bytes(column), members_)) {
          if (members_.empty()) tally(table_.none, unconfirmed);
          for (std::string_view member : members_) tally(table_.byMember[member], unconfirmed);
        } else {
          addKeyList(row.value(column), unconfirmed);
        }
        break;
      case DocumentGrouping::Kind::Range:
        if (!row.isNull(column)) tally(dates_[row.integer(column)], unconfirmed);
        break;
    }
  }

  // Moves the dates into the table, in order.
  void finish() {
    for (const auto& [instant, counts] : dates_) table_.byDate.emplace_back(instant, counts);
    std::sort(table_.byDate.begin(), table_.byDate.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }

 private:
  static void tally(GroupTable::Counts& counts, bool unconfirmed) {
    ++counts.live;
    if (unconfirmed) ++counts.unconfirmed;
  }

  void addKeyList(const Value& stored, bool unconfirmed) {
    const Value list = jsonKeyListValue(stored);
    if (list.toArray().empty()) tally(table_.none, unconfirmed);
    for (const Value& member : list.toArray()) tally(table_.byMember[member.toString().toStdString()], unconfirmed);
  }

  DocumentGrouping::Kind kind_;
  GroupTable& table_;
  std::vector<std::string_view> members_;  // of the row's key list
  // Milliseconds, not QDateTime: comparing those goes through time zones, once per row.
  std::unordered_map<qint64, GroupTable::Counts> dates_;
};

// What a predicate "live AND rest" asks beyond the live flags: counted as rest among the live
// rows, the store tests those flags once a row rather than once a predicate.
std::optional<Predicate> beyondLive(const Predicate& predicate) {
  if (predicate.kind() != Predicate::Kind::And) return std::nullopt;
  const std::vector<Predicate>& children = predicate.children();
  if (children.size() < 2 || children.front().description() != livePredicate().description()) return std::nullopt;
  std::vector<Predicate> rest(children.begin() + 1, children.end());
  return rest.size() == 1 ? rest.front() : Predicate::andPredicate(std::move(rest));
}

// Reads the grouping keys, the confirmation, the live flag and one flag per other predicate
// of every stored document; nothing when the store cannot answer.
std::optional<StoredPass> storedPass(const std::map<QString, DocumentGrouping::Kind>& kinds,
                                     const std::map<QString, Predicate>& single, ObjectContext& context) {
  StoredValuesRequest request(kDocuments);
  for (const auto& [key, kind] : kinds) request.keys << key;
  request.keys << QStringLiteral("confirmed");
  request.conditions.push_back(livePredicate());
  std::vector<char> liveOnly;  // of each other predicate: whether only live rows count
  for (const auto& [key, predicate] : single) {
    std::optional<Predicate> rest = beyondLive(predicate);
    liveOnly.push_back(rest.has_value());
    request.conditions.push_back(rest.value_or(predicate));
  }
  const size_t confirmedColumn = kinds.size(), liveColumn = confirmedColumn + 1;

  StoredPass pass;
  std::vector<int64_t> singleCounts(single.size());
  std::vector<GroupColumn> columns;
  for (const auto& [key, kind] : kinds) columns.emplace_back(kind, pass.tables[key]);
  StoreError error;
  const bool read = context.visitStoredRows(
      request,
      [&](const StoredRowView& row) {
        const bool live = row.flag(liveColumn);
        for (size_t i = 0; i < singleCounts.size(); ++i)
          if ((live || !liveOnly[i]) && row.flag(liveColumn + 1 + i)) ++singleCounts[i];
        if (!live) return;
        const bool unconfirmed = row.isNull(confirmedColumn) || !row.flag(confirmedColumn);
        for (size_t column = 0; column < columns.size(); ++column) columns[column].add(row, column, unconfirmed);
      },
      &error);
  if (!read) return std::nullopt;
  for (GroupColumn& column : columns) column.finish();
  size_t i = 0;
  for (const auto& [key, predicate] : single) pass.single[key] = singleCounts[i++];
  return pass;
}

}  // namespace

QString badgeCountKey(const TreeObject& node) {
  return node.badgePredicateText();
}

QString recordCountKey(const TreeObject& node) {
  return node.predicate() ? QStringLiteral("records:") + node.predicateText() : QString();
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

BadgeCounts countBadges(const TreeContent& nodes, ObjectContext& context, bool storedOnly,
                        const std::vector<Predicate>& alsoCount) {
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
  // Under keys of their own, which no node's key can be.
  auto alsoKey = [](size_t i) { return QStringLiteral("also:%1").arg(i); };
  for (size_t i = 0; i < alsoCount.size(); ++i) single.emplace(alsoKey(i), alsoCount[i]);

  BadgeCounts counts;
  std::map<QString, int64_t>& counted = counts.byKey;
  std::optional<StoredPass> pass = storedOnly ? storedPass(kinds, single, context) : std::nullopt;
  if (pass) {
    counted = std::move(pass->single);
    for (const Wanted& w : grouped) {
      auto table = pass->tables.find(w.node->grouping()->key);
      const GroupTable::Counts found =
          table == pass->tables.end() ? GroupTable::Counts{} : table->second.count(*w.node->grouping());
      counted[w.key] = w.unconfirmed ? found.unconfirmed : found.live;
    }
  } else {
    for (const Wanted& w : grouped)
      single.emplace(w.key, w.unconfirmed ? *w.node->badgePredicate() : *w.node->predicate());
    for (const auto& [key, predicate] : single) counted[key] = qyCount(context, kDocuments, predicate);
  }
  for (size_t i = 0; i < alsoCount.size(); ++i) counts.also.push_back(counted.extract(alsoKey(i)).mapped());
  return counts;
}

}  // namespace qd
