// A record's sync bookkeeping: its version (`syncTime_`) and, per key, the version at which
// the key last changed (`syncHistory_`). Both are local to this machine and are written
// without change notification, so keeping them never produces a further change record.
//
// One name per key, on the writing and the reading side alike: the attribute name for an
// ordinary attribute (archived, not "hide"), and for a member of a JSON attribute the
// attribute name, a full stop and the member key (tagsJson.T). Were the collector to note
// "hide" while the reader compares "archived", a local change would never count against a
// remote one.
//
// Beside the version each entry keeps the client id of the writer of the value, since two
// changes of equal version are settled by their writers (see remote_keys.h). An entry is
// stored as the array [version, writer]; a plain integer, as older versions wrote it, is an
// entry of unknown writer. Anything else counts as no entry.
//
// Used on the record's context queue.

#ifndef QUILLDESK_SYNC_SYNC_HISTORY_H_
#define QUILLDESK_SYNC_SYNC_HISTORY_H_

#include "model/base_schema.h"
#include "platform/kit/value.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace qd {

struct HistoryEntry {
  int64_t version = 0;
  QString writer;  // empty: written by an older version, writer unknown
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

class SyncHistory {
 public:
  SyncHistory() = default;
  explicit SyncHistory(ValueObject entries) : entries_(std::move(entries)) {}

  // The record's history; empty when unset, and empty after the warning
  // "Error syncHistory.get: ..." when the bytes are no JSON object (nothing is repaired).
  static SyncHistory of(const BaseSchema& record);
  // The history a value of syncHistory_ holds, read as `of` reads it.
  static SyncHistory fromStored(const Value& stored);
  // Stores the history as compact JSON into syncHistory_, silently.
  void storeInto(BaseSchema& record) const;
  // The value storeInto stores.
  Value stored() const;

  std::optional<HistoryEntry> entry(const QString& key) const;
  void set(const QString& key, int64_t version, const QString& writer);

  const ValueObject& entries() const { return entries_; }
  friend bool operator==(const SyncHistory&, const SyncHistory&) = default;

 private:
  ValueObject entries_;
};

// JSON attributes are those whose name ends in "Json"; their members change one by one.
bool isJsonAttribute(const QString& attribute);
// attribute + "." + member.
QString memberHistoryKey(const QString& attribute, const QString& member);

// The writing side's entries for one attribute of a change record: for a JSON attribute
// one entry per member of the partial object it was written as (none when it was cleared
// or left out); for any other attribute, written or left out, the attribute name.
void noteWrittenAttribute(SyncHistory& history, const QString& attribute, const Value& written,
                          int64_t version, const QString& writer);

// The names of the bookkeeping attributes: syncHistory_ and syncTime_.
const QString& syncHistoryAttribute();
const QString& syncTimeAttribute();

// The record's version: 0 when never set.
int64_t syncTime(const BaseSchema& record);
void setSyncTime(BaseSchema& record, int64_t version);

}  // namespace qd

#endif  // QUILLDESK_SYNC_SYNC_HISTORY_H_
