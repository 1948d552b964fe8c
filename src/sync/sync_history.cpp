/*
 * Keeps a record's versions per key as one JSON object stored in the record itself. The stored
 * bytes become an in-memory map, lookups and updates work on that map alone, and nothing reaches
 * the record until storeInto writes the whole map back. A caller therefore reads the history,
 * notes its keys and then stores it. The record's overall version is a separate attribute that
 * these steps leave untouched.
 */
#include "sync/sync_history.h"

#include "foundation/json.h"
#include "foundation/logger.h"

namespace qd {

namespace {

const QString kHistoryAttribute = QStringLiteral("syncHistory_");
const QString kVersionAttribute = QStringLiteral("syncTime_");

}  // namespace

SyncHistory SyncHistory::of(const BaseSchema& record) {
  return fromStored(record.primitiveValue(kHistoryAttribute));
}

SyncHistory SyncHistory::fromStored(const Value& stored) {
  // An unset or empty value is an ordinary empty history, so it returns before the parser and logs
  // no warning.
  if (stored.isNone() || stored.toBytes().isEmpty()) return {};
  JSONParseError error;
  const std::optional<Value> parsed = parseJSON(stored.toBytes(), &error);
  if (!parsed) {
    LumoLogger::log().warn(QStringLiteral("Error syncHistory.get: %1").arg(error.message));
    return {};
  }
  if (!parsed->isObject()) {
    LumoLogger::log().warn(QStringLiteral("Error syncHistory.get: not a JSON object"));
    return {};
  }
  return SyncHistory(parsed->toObject());
}

void SyncHistory::storeInto(BaseSchema& record) const {
  record.setSilentPrimitiveValue(kHistoryAttribute, stored());
}

Value SyncHistory::stored() const { return Value(stableJSONBytes(Value(entries_))); }

std::optional<HistoryEntry> SyncHistory::entry(const QString& key) const {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  const Value& stored = found->second;
  if (stored.isInt()) return HistoryEntry{stored.toInt(), QString()};
  // The value [7, "a"] gives version 7 by writer a, and a plain 7 gives version 7 with an empty
  // writer; [7] or ["7", "a"] gives no entry.
  if (stored.isArray() && stored.size() == 2 && stored.at(0).isInt() && stored.at(1).isString()) {
    return HistoryEntry{stored.at(0).toInt(), stored.at(1).toString()};
  }
  return std::nullopt;
}

void SyncHistory::set(const QString& key, int64_t version, const QString& writer) {
  // Replaces an existing entry without comparing versions. An empty writer is stored as the plain
  // integer, which entry reads back with an empty writer.
  entries_[key] = writer.isEmpty() ? Value(version) : Value(ValueArray{Value(version), Value(writer)});
}

bool isJsonAttribute(const QString& attribute) { return attribute.endsWith(QLatin1String("Json")); }

QString memberHistoryKey(const QString& attribute, const QString& member) {
  return attribute + QLatin1Char('.') + member;
}

void noteWrittenAttribute(SyncHistory& history, const QString& attribute, const Value& written,
                          int64_t version, const QString& writer) {
  if (isJsonAttribute(attribute)) {
    // Readers decide JSON attributes member by member only, so only members are noted.
    for (const auto& [member, value] : written.toObject()) {
      // Writing members T and U of tagsJson at version 12 sets tagsJson.T and tagsJson.U to 12;
      // members absent from the written object keep their earlier entries.
      history.set(memberHistoryKey(attribute, member), version, writer);
    }
    return;
  }
  history.set(attribute, version, writer);
}

const QString& syncHistoryAttribute() { return kHistoryAttribute; }
const QString& syncTimeAttribute() { return kVersionAttribute; }

int64_t syncTime(const BaseSchema& record) { return record.primitiveValue(kVersionAttribute).toInt(0); }

void setSyncTime(BaseSchema& record, int64_t version) {
  record.setSilentPrimitiveValue(kVersionAttribute, Value(version));
}

}  // namespace qd
