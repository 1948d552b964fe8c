/*
 * Suggests contacts and categories from similar documents and spreads a choice to those still
 * lacking one. Guesses come from a grouped count over saved records, while spreading fetches the
 * live documents with their unsaved changes. The functions taking a title resolve it to a uid and
 * hand over to those taking a uid, which set the given document first and then the others. No
 * function here saves the context itself, so the caller must.
 */
#include "model/smart_assignment.h"

#include "model/record_filters.h"
#include "model/schema_classes.h"
#include "model/vx_classifier.h"

#include <vector>

namespace qd {
namespace {

const QString kContact = QStringLiteral("contact");
const QString kCategory = QStringLiteral("category");
const QString kCount = QStringLiteral("count");

// Without a text this gives the empty value, so assigning no uid clears the attribute.
Value optionalText(const std::optional<QString>& text) { return text ? Value(*text) : Value(); }

// The value of key that strictly more documents matching the predicate share than any other
// value: one grouped count in the store, over the saved records.
std::optional<QString> mostFrequentValue(const DocumentSchema& document, const QString& key,
                                         const Predicate& predicate) {
  ObjectContext* moc = document.context();
  if (!moc) return std::nullopt;
  GroupedCountRequest request(DocumentSchema::kEntityName);
  request.predicate = predicate;
  // Gives one row per distinct value, holding that value under the key and its number of documents
  // under the count name.
  request.groupByKeys = {key};
  request.countName = kCount;
  StoreError error;
  const std::optional<std::vector<Value>> rows = moc->execute(request, &error);
  if (!rows || rows->empty()) return std::nullopt;
  // A row without a readable count never leads another.
  auto countOf = [](const Value& row) { return row[kCount].isInt() ? row[kCount].toInt() : -1; };
  const Value* leader = nullptr;
  bool tied = false;
  for (const Value& row : *rows) {
    // A new leader cancels an earlier tie. Counts 3, 5, 5 end tied and give nothing; a further row
    // with 6 would win alone.
    if (!leader || countOf(row) > countOf(*leader)) {
      leader = &row;
      tied = false;
    } else if (countOf(row) == countOf(*leader)) {
      tied = true;
    }
  }
  // The leader is set by now, since there is at least one row and the first always takes the lead.
  // A group whose value is not a string gives no answer.
  if (tied || !(*leader)[key].isString()) return std::nullopt;
  return (*leader)[key].toString();
}

// The live documents matching the condition, unsaved changes included; none when the fetch
// fails.
std::vector<std::shared_ptr<DocumentSchema>> liveDocuments(ObjectContext& moc, const QString& condition,
                                                           const Value& argument) {
  FetchRequest request(DocumentSchema::kEntityName);
  // The condition is appended to the live filter, so it must start with " AND" and hold exactly
  // one placeholder for the argument.
  request.predicate = Predicate::format(kLiveFilter + condition, {argument});
  request.valuesOnFirstUse = false;  // every document is weighed
  StoreError error;
  std::vector<std::shared_ptr<DocumentSchema>> documents;
  for (const RecordPtr& record : moc.execute(request, &error).value_or(std::vector<RecordPtr>{}))
    if (auto document = std::dynamic_pointer_cast<DocumentSchema>(record)) documents.push_back(document);
  return documents;
}

// The template parameter hides the general Record class inside this function. A record without a
// uid counts as not found, as documents could not refer to it.
template <class Record>
std::optional<QString> uidOfTitled(const DocumentSchema& document, const QString& title) {
  const auto record =
      std::dynamic_pointer_cast<Record>(document.qyAssignByTitleWithEntityName(Record::kEntityName, title, std::nullopt));
  if (!record || record->uid().isEmpty()) return std::nullopt;
  return record->uid();
}

}  // namespace

std::optional<QString> qyGuessContact(const DocumentSchema& document) {
  const QString fingerprint = VXClassifier::tokenStringForPosition(document);
  // An empty fingerprint would match documents on nothing they share, and without a uid the
  // document could not be kept out of its own vote.
  if (fingerprint.isEmpty() || document.uid().isEmpty()) return std::nullopt;
  // Two matching documents with contact A and one with B suggest A; one of each suggests nothing.
  return mostFrequentValue(document, kContact,
                           Predicate::format(kLiveFilter + " AND uid != %@ AND contact != nil AND metaData == %@",
                                             {Value(document.uid()), Value(fingerprint)}));
}

void qyAssignSmartContactWithUid(DocumentSchema& document, const std::optional<QString>& uid,
                                 bool updateOtherCandidates, bool updateCategory) {
  std::optional<QString> chosenCategory;
  if (updateCategory && uid) {
    // Takes the category most used among saved documents of this contact. Without a clear leader
    // the document keeps the category it has.
    chosenCategory = mostFrequentValue(
        document, kCategory, Predicate::format(kLiveFilter + " AND contact == %@ AND category != nil", {Value(*uid)}));
    if (chosenCategory) document.setValue(kCategory, *chosenCategory);
  }
  document.setValue(kContact, optionalText(uid));
  if (!updateOtherCandidates) return;
  const QString fingerprint = VXClassifier::tokenStringForPosition(document);
  if (fingerprint.isEmpty() || !document.context()) return;
  // Only documents with neither contact nor category are filled, so earlier assignments stay. The
  // fetch sees the contact just set, which keeps this document out when a uid was given.
  for (const auto& candidate : liveDocuments(*document.context(),
                                             " AND contact == nil AND category == nil AND metaData == %@",
                                             Value(fingerprint))) {
    candidate->setValue(kContact, optionalText(uid));
    // With no category chosen this writes an empty value where the filter already requires none.
    candidate->setValue(kCategory, optionalText(chosenCategory));
  }
}

void qyAssignSmartCategoryWithUid(DocumentSchema& document, const std::optional<QString>& uid,
                                  bool updateOtherCandidates) {
  document.setValue(kCategory, optionalText(uid));
  const std::optional<QString> contact = document.text(kContact);
  // Clearing a category stays with this document, and without a contact there is no group to
  // spread to.
  if (!updateOtherCandidates || !contact || !uid || !document.context()) return;
  // The document's own category is already set, so it is not among its siblings; those that have a
  // category keep it.
  for (const auto& sibling :
       liveDocuments(*document.context(), " AND contact == %@ AND category == nil", Value(*contact)))
    sibling->setValue(kCategory, *uid);
}

void qyAssignContactWithTitle(DocumentSchema& document, const QString& title, bool updateCategory) {
  // A title that leads to no uid leaves the document untouched instead of clearing its contact.
  // Otherwise the contact also spreads to similar documents.
  if (const std::optional<QString> uid = uidOfTitled<ContactSchema>(document, title))
    qyAssignSmartContactWithUid(document, uid, true, updateCategory);
}

void assignCategory(DocumentSchema& document, const QString& title) {
  // Likewise changes nothing without a uid; with one, the category also reaches uncategorised
  // documents of the same contact.
  if (const std::optional<QString> uid = uidOfTitled<CategorySchema>(document, title))
    qyAssignSmartCategoryWithUid(document, uid, true);
}

}  // namespace qd
