// Smart assignment: the library learns contacts and categories from the documents already
// filed. A new document's contact is guessed from the live documents with the same sender
// fingerprint (VXClassifier); a contact brings along the category its documents carry
// most; and an assignment can be handed on to the documents that evidently belong to it
// and have none yet. Nothing is kept but the documents themselves: every assignment feeds
// the next guess.
//
// The guess and the category choice are one grouped count each over the saved records;
// changes not yet saved do not count. A most frequent value exists only when one group
// leads: where two groups share the highest count there is no winner, since a wrong guess
// costs the user more than none.
//
// Failures (no context, no uid, no fingerprint, a failed fetch or count) end the step quietly
// with no result or no further change. Nothing is saved; the caller saves. Everything runs
// on the document's context queue.

#ifndef QUILLDESK_MODEL_SMART_ASSIGNMENT_H_
#define QUILLDESK_MODEL_SMART_ASSIGNMENT_H_

#include "model/document_schema.h"

#include <QString>

#include <optional>

namespace qd {

// The contact uid that most other live documents with this document's fingerprint name;
// nothing for an empty fingerprint, a document without uid, or no single leader.
std::optional<QString> qyGuessContact(const DocumentSchema& document);

// Sets the contact (clears it without uid). With updateCategory and a uid, first sets the
// category the contact's live documents carry most, when one leads; otherwise the category
// stays. With updateOtherCandidates, the live documents with the same fingerprint that have
// neither contact nor category get the contact and the chosen category (or none) too.
void qyAssignSmartContactWithUid(DocumentSchema& document, const std::optional<QString>& uid,
                                 bool updateOtherCandidates, bool updateCategory);
// Sets the category (clears it without uid). With updateOtherCandidates and a uid, the
// contact's live documents without category get it too; a removal is never handed on.
void qyAssignSmartCategoryWithUid(DocumentSchema& document, const std::optional<QString>& uid,
                                  bool updateOtherCandidates);

// Find or make the record by title (qyAssignByTitleWithEntityName), then assign it with
// every update (the contact's category only with updateCategory). A title without
// characters changes nothing.
void qyAssignContactWithTitle(DocumentSchema& document, const QString& title, bool updateCategory = true);
void assignCategory(DocumentSchema& document, const QString& title);

}  // namespace qd

#endif  // QUILLDESK_MODEL_SMART_ASSIGNMENT_H_
