#include "sync/concurrent_edits.h"

#include "foundation/json.h"
#include "model/base_schema.h"
#include "sync/json_diff.h"
#include "sync/remote_keys.h"
#include "sync/sync_history.h"

#include <QStringList>

#include <algorithm>

namespace qd {
namespace {

const QString kDateUpdated = QStringLiteral("dateUpdated");

using Changes = std::map<int, Value>;

Changes::iterator changeOf(const BaseSchema& target, Changes& changes, const QString& attribute) {
  const int index = target.entity().indexOf(attribute);
  return index < 0 ? changes.end() : changes.find(index);
}

// The run's JSON object with the main context's value of one member (or its absence).
void keepMainMember(const BaseSchema& target, Value& change, const QString& attribute,
                    const QString& member) {
  std::optional<ValueObject> merged = parsedObject(jsonBytes(change));
  if (!merged) return;  // no members to mix into: the run's value stands
  const ValueObject mine = parsedObject(jsonBytes(target.primitiveValue(attribute))).value_or(ValueObject());
  if (const auto found = mine.find(member); found != mine.end()) {
    (*merged)[member] = found->second;
  } else {
    merged->erase(member);
  }
  const QByteArray bytes = stableJSONBytes(Value(std::move(*merged)));
  change = change.isString() ? Value(QString::fromUtf8(bytes)) : Value(bytes);
}

// For each history key the main context won, its value instead of the run's.
void keepMainValues(const BaseSchema& target, Changes& changes, const QStringList& keys) {
  for (const QString& key : keys) {
    // Attribute names hold no full stop; member keys may (tax rates: 5.5).
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    const QString attribute = dot < 0 ? key : key.left(dot);
    const auto change = changeOf(target, changes, attribute);
    if (change == changes.end()) continue;
    if (dot < 0) {
      changes.erase(change);
    } else {
      keepMainMember(target, change->second, attribute, key.mid(dot + 1));
    }
  }
}

void reconcile(const BaseSchema& target, Changes& changes, const QString& localClientId) {
  const SyncHistory mine = SyncHistory::of(target);
  bool runAppliedDate = false;
  if (const auto historyChange = changeOf(target, changes, syncHistoryAttribute());
      historyChange != changes.end()) {
    // The run's history, each key the main context wins set to its entry. Each key comes up
    // once, so no entry read below was set by an earlier turn.
    SyncHistory merged = SyncHistory::fromStored(historyChange->second);
    QStringList mainKeys;
    for (const auto& [key, stored] : mine.entries()) {
      const std::optional<HistoryEntry> local = mine.entry(key);
      const std::optional<HistoryEntry> incoming = merged.entry(key);
      if (!local || local == incoming) continue;
      if (incoming && remoteWins(decideKey(local, *incoming, localClientId))) continue;
      merged.set(key, local->version, local->writer);
      mainKeys.append(key);
    }
    runAppliedDate = merged.entry(kDateUpdated) != mine.entry(kDateUpdated);
    // A history the main context won nothing of is the run's own, stored as the run wrote it.
    if (!mainKeys.isEmpty()) {
      historyChange->second = merged.stored();
      keepMainValues(target, changes, mainKeys);
    }
  }
  if (const auto version = changeOf(target, changes, syncTimeAttribute()); version != changes.end())
    version->second = Value(std::max(version->second.toInt(0), syncTime(target)));
  const auto date = changeOf(target, changes, kDateUpdated);
  const std::optional<QDateTime> myDate = target.date(kDateUpdated);
  if (date != changes.end() && !runAppliedDate && myDate && date->second.isDate() &&
      *myDate > date->second.toDate())
    changes.erase(date);
}

}  // namespace

MergePolicy concurrentEditsPolicy(const QString& localClientId) {
  return [localClientId](const Record& target, Changes& changes) {
    if (const auto* record = dynamic_cast<const BaseSchema*>(&target)) reconcile(*record, changes, localClientId);
  };
}

}  // namespace qd
