/*
 * Keeps a document's tags as one JSON object in tagsJson, mapping tag uids to Booleans, and
 * translates between that form, tag records and titles. Reading parses the stored value into a
 * sorted map and keeps the uids marked true; the records are then looked up in the document's
 * context. Changes go the other way: a complete map is built and written back as a whole. Title
 * lists first become records, made where needed, and then take the same path.
 */
#include "model/document_tags.h"

#include "foundation/json.h"
#include "foundation/logger.h"
#include "model/document_property.h"
#include "model/record_filters.h"
#include "model/record_lookup.h"
#include "platform/store/collation.h"
#include "platform/store/context_operations.h"

#include <algorithm>
#include <set>

namespace qd {
namespace {

const QString kTagsJson = QStringLiteral("tagsJson");

QByteArray storedBytes(const Value& stored) {
  return stored.isString() ? stored.toString().toUtf8() : stored.toBytes();
}

QByteArray storedBytes(const DocumentSchema& document) { return storedBytes(document.primitiveValue(kTagsJson)); }

// The whole stored object, false entries included; empty when unset or of another shape.
std::map<QString, bool> storedFlags(const Value& stored) {
  if (stored.isNone()) return {};
  std::optional<Value> parsed = parseJSON(storedBytes(stored));
  if (!parsed || !parsed->isObject()) return {};
  std::map<QString, bool> flags;
  for (const auto& [uid, active] : parsed->toObject()) {
    // One entry that is not a Boolean discards the whole object: {"a": true, "b": 1} reads as no
    // tags, not as tag a.
    if (!active.isBool()) return {};
    flags.emplace(uid, active.toBool());
  }
  return flags;
}

// An empty map is stored as an empty object, not as a missing value; both read back as no tags.
void store(DocumentSchema& document, const std::map<QString, bool>& flags) {
  ValueObject object;
  for (const auto& [uid, active] : flags) object.emplace(uid, Value(active));
  document.setValue(kTagsJson, stableJSONBytes(Value(std::move(object))));
}

}  // namespace

QStringList qyTagsUIDList(const DocumentSchema& document) {
  return tagsUIDListOfStoredValue(document.primitiveValue(kTagsJson));
}

// The uids come out in the map's sort order, not in the order the tags were assigned: b and a true
// with c false gives a, b.
QStringList tagsUIDListOfStoredValue(const Value& stored) {
  QStringList uids;
  for (const auto& [uid, active] : storedFlags(stored))
    if (active) uids.append(uid);
  return uids;
}

std::vector<std::shared_ptr<TagSchema>> qyTags(const DocumentSchema& document) {
  if (document.primitiveValue(kTagsJson).isNone()) return {};
  const QStringList uids = qyTagsUIDList(document);
  // Reached only when something is stored, so a document without tags and without context returns
  // quietly above.
  if (!document.context()) {
    LumoLogger::log().warn(QStringLiteral("#tags no moc found for ") +
                           QString::fromUtf8(storedBytes(document)));
    return {};
  }
  if (uids.isEmpty()) return {};
  std::vector<std::shared_ptr<TagSchema>> tags;
  for (const RecordPtr& record : existingRecordsWithUids(TagSchema::kEntityName, *document.context(), uids))
    if (auto tag = std::dynamic_pointer_cast<TagSchema>(record)) tags.push_back(std::move(tag));
  // A uid without an existing tag record is logged and otherwise passed over; the tags that were
  // found are still returned.
  if (tags.size() != static_cast<size_t>(uids.size()))
    LumoLogger::log().warn(
        QStringLiteral("#tags uid count %1 does not match tags count %2").arg(uids.size()).arg(tags.size()));
  return tags;
}

QString qyTagsAsCommaSeparatedString(const DocumentSchema& document) {
  QStringList titles;
  for (const auto& tag : qyTags(document))
    if (std::optional<QString> title = tag->text(QStringLiteral("title"))) titles.append(*title);
  std::sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
    return localizedCompare(a, b, CaseSensitivity::Insensitive) < 0;
  });
  return titles.join(QStringLiteral(", "));
}

// Replaces the stored object entirely, so earlier entries marked false go as well. Null pointers
// are skipped and repeated tags fall together under one uid.
void setQyTags(DocumentSchema& document, const std::vector<std::shared_ptr<TagSchema>>& tags) {
  std::map<QString, bool> flags;
  for (const auto& tag : tags)
    if (tag) flags[tag->uid()] = true;
  store(document, flags);
}

// Switching a tag off removes its entry instead of storing false, while false entries of other
// tags survive. With a true and b false stored, switching a off leaves just b. A stored value that
// cannot be read counts as empty here and is overwritten.
void qySetTag(DocumentSchema& document, const QString& uid, bool active) {
  std::map<QString, bool> flags = storedFlags(document.primitiveValue(kTagsJson));
  if (active)
    flags[uid] = true;
  else
    flags.erase(uid);
  store(document, flags);
}

void qyTagsSetByString(DocumentSchema& document, const QStringList& titles) {
  ObjectContext* context = document.context();
  std::vector<std::shared_ptr<TagSchema>> tags;
  std::set<TagSchema*> seen;
  for (const QString& title : titles) {
    std::shared_ptr<TagSchema> tag =
        context ? std::dynamic_pointer_cast<TagSchema>(findOrMakeRecordWithTitle(TagSchema::kEntityName, *context, title,
                                                                                 std::nullopt))
                : nullptr;
    // In a main context a newly made tag comes back unsaved, so it is saved before the document
    // refers to its uid.
    if (tag && tag->isInserted()) qySaveAndHandleError(*context);
    // Titles that differ only in case lead to the same record, so "Tax" and "tax" add one tag. The
    // raw pointer is taken before the shared pointer is moved away.
    if (tag && seen.insert(tag.get()).second) tags.push_back(std::move(tag));
  }
  setQyTags(document, tags);
}

void addTagProperties(PropertyTable& t) {
  const QStringList dependencies = {"tagsJson", "deleted_"};
  t.add(documentProperty(
      "qyTagsUIDList",
      [](const DocumentSchema& d) {
        const QStringList uids = qyTagsUIDList(d);
        return Value(ValueArray(uids.begin(), uids.end()));
      },
      dependencies));
  t.add(documentProperty(
      "qyTags",
      [](const DocumentSchema& d) {
        // Callers by name receive plain objects with uid and title instead of the tag records
        // themselves.
        ValueArray tags;
        for (const auto& tag : qyTags(d))
          tags.push_back(Value{{QStringLiteral("uid"), Value(tag->uid())},
                               {QStringLiteral("title"), Value(tag->title())}});
        return Value(std::move(tags));
      },
      dependencies));
  t.add(documentProperty("qyTagsAsCommaSeparatedString", qyTagsAsCommaSeparatedString, dependencies));
}

}  // namespace qd
