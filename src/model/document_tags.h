// The tags of a document: `tagsJson` holds one compact JSON object from the uid of each tag
// to true. Only true counts; false entries that another writer left are kept and ignored.
// Text of any other shape (an array of uids, values that are no Booleans, no JSON) reads as
// no tags, silently, and the next change of one tag replaces it.
//
// A uid need not name a live tag: a deleted tag, or one not yet arrived from another device,
// stays in the uid list and is left out of the tag records. Deleting a tag does not touch
// the documents naming it. Sync applies incoming tags one uid at a time with qySetTag.
//
// Used on the document's context queue; the tag records come from the same context.

#ifndef QUILLDESK_MODEL_DOCUMENT_TAGS_H_
#define QUILLDESK_MODEL_DOCUMENT_TAGS_H_

#include "model/document_schema.h"
#include "model/schema_classes.h"
#include "platform/store/property_table.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qd {

// The uids set true, in key order; no fetch.
QStringList qyTagsUIDList(const DocumentSchema& document);
// The same of a stored tagsJson value, read on any thread (a snapshot's copy).
QStringList tagsUIDListOfStoredValue(const Value& stored);
// The live tag records of the uid list, in no defined order. Logs "#tags no moc found for
// ..." for a document without context and "#tags uid count N does not match tags count M"
// when some uid has no live record.
std::vector<std::shared_ptr<TagSchema>> qyTags(const DocumentSchema& document);
// Their titles in the locale's case-insensitive order, joined by ", "; "" without tags.
QString qyTagsAsCommaSeparatedString(const DocumentSchema& document);

// Replaces the set ("{}" for none).
void setQyTags(DocumentSchema& document, const std::vector<std::shared_ptr<TagSchema>>& tags);
// Sets or clears one uid; the attribute is rewritten also when nothing changed.
void qySetTag(DocumentSchema& document, const QString& uid, bool active);
// Replaces the set by the tags of these titles (compared ignoring case and diacritics, used
// as given), making and saving at once a tag for each title no live tag has.
void qyTagsSetByString(DocumentSchema& document, const QStringList& titles);

// Adds qyTagsUIDList, qyTags (an array of {"uid", "title"}) and qyTagsAsCommaSeparatedString to the
// document's property table, each following tagsJson and deleted_.
void addTagProperties(PropertyTable& table);

}  // namespace qd

#endif  // QUILLDESK_MODEL_DOCUMENT_TAGS_H_
