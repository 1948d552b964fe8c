// Change records: one JSON object per changed record, the lines of transaction files.
// Reserved keys come first ("_id" the uid, "_type" the kind, "_v" the version,
// "_deleted"), then the changed fields under their external names with values in their
// wire form: day dates as day numbers (platform/kit/dates.h), "created" and "updated" as
// whole seconds since 1970, JSON attributes as partial objects (json_diff.h), other bytes
// as base64url text.
//
// The maps and key sets are immutable after first use; everything here is thread-safe,
// except that records are used on their context's queue.

#ifndef QUILLDESK_SYNC_CHANGE_RECORD_H_
#define QUILLDESK_SYNC_CHANGE_RECORD_H_

#include "foundation/qy_string_mapper.h"
#include "platform/kit/value.h"
#include "sync/sync_history.h"

#include <QString>

#include <cstdint>

namespace qd {

// Entity name to "_type": CategorySchema "category", DocumentSchema "doc", ... A name
// without entry passes unchanged either way.
const QYStringMapper& changeKindMapper();
// Attribute to external key as the collector writes it (archived "hide", tagsJson "tags"...).
const QYStringMapper& fieldWriteMapper();
// External key to attribute as the reader takes it: the same pairs, and "ibanString" as well
// as "iban" read into iban.
const QYStringMapper& fieldReadMapper();

// External keys the collector never writes: the bookkeeping, the uid (it travels as "_id"),
// the status code, the document relations, "updated" and "source".
bool isNeverWrittenKey(const QString& externalKey);
// Attribute names whose wire values are day numbers, and amounts (decimal numbers, as JSON
// numbers or numeric text). Exact, case-sensitive comparison.
bool isDateKey(const QString& attribute);
bool isAmountKey(const QString& attribute);

// "_v" of a change: 0 when absent or not an integral number.
int64_t changeVersion(const ValueObject& change);
// Versions count a record's changes, one a change. A version past this bound came from no
// writer of ours: read, it would pin the record so that no later edit could beat it.
inline constexpr int64_t kMaxChangeVersion = int64_t{1} << 40;
bool isVersionInBounds(int64_t version);

// The start of a change record: "_id" (null without uid), "_type" and "_v".
ValueObject changeRecordHeader(const QString& entityName, const QString& uid, int64_t version);
// The record of a removed record: the header and "_deleted" true.
ValueObject deletionChangeRecord(const QString& entityName, const QString& uid, int64_t version);

// Adds one changed attribute with its current and its previous value to a change record
// of `version` written by `writer`, and notes the keys it stands for in the history (one
// name per key, see sync_history.h). A never-written key adds nothing, not even a history
// entry; a JSON attribute without difference, or "tags"/"taxDetails"/"taxValues"/"banks"
// behind an attribute that is no JSON attribute, is left out but noted.
void addChangedAttribute(ValueObject& change, SyncHistory& history, const QString& attribute,
                         const Value& current, const Value& previous, int64_t version, const QString& writer);

}  // namespace qd

#endif  // QUILLDESK_SYNC_CHANGE_RECORD_H_
