// A canonical dump of a local store: one line per stored value of every record, tombstones
// included, so that two devices holding the same library give the same text.
//
// Keys are "<entity> <uid> <attribute>", JSON attributes expanded member by member
// ("tagsJson.<tag uid>"); values are canonical texts (amounts without trailing zeros,
// dates as seconds since 1970, JSON members in stable JSON). The bookkeeping of sync (the
// version, the history and the update date it stamps) is left out: it is no user's value.

#ifndef QUILLDESK_TOOLS_SYNCTOOL_STORE_DUMP_H_
#define QUILLDESK_TOOLS_SYNCTOOL_STORE_DUMP_H_

#include "platform/kit/value.h"
#include "platform/store/object_context.h"

#include <QString>

#include <map>
#include <optional>

namespace qd::synctool {

using StoreDump = std::map<QString, QString>;

// False for the bookkeeping attributes and the uid, which the dump leaves out.
bool isDumpedAttribute(const QString& attribute);
// The text a value has in a dump; nothing for no value (missing or null).
std::optional<QString> dumpText(const Value& value);
// The dump keys and texts of one attribute's value: one entry, or one per member of a JSON
// attribute. An attribute without value gives no entry.
StoreDump attributeEntries(const QString& recordKey, const QString& attribute, const Value& value);
// "<entity> <uid>"
QString recordKey(const QString& entityName, const QString& uid);

// Every record of every entity in moc. On the context's queue.
StoreDump dumpStore(ObjectContext& moc);
QString dumpText(const StoreDump& dump);
// The first key whose value differs between a and b, in key order, as a readable line;
// nothing when they are equal.
std::optional<QString> firstDifference(const StoreDump& a, const StoreDump& b);

}  // namespace qd::synctool

#endif  // QUILLDESK_TOOLS_SYNCTOOL_STORE_DUMP_H_
