// Lookup and creation of records: by uid (the commonest operation of the application), by
// title, and the creation of a record with a given uid and title.
//
// Lookups see existing records only (not deleted; archived ones are found) and never fail:
// no context, no uid or title, a failed fetch or a record of another class all give null.
// Creation does not check that a uid is free. Everything runs on the given context's queue.

#ifndef QUILLDESK_MODEL_RECORD_LOOKUP_H_
#define QUILLDESK_MODEL_RECORD_LOOKUP_H_

#include "model/base_schema.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qd {

// The record classes answer these by entity name (the class name), for callers that know
// a class only by its name.
BaseSchemaPtr qyGetRecordWithMoc(const QString& entityName, ObjectContext* moc, const std::optional<QString>& uid);
BaseSchemaPtr qyGetRecordWithMocByTitle(const QString& entityName, ObjectContext* moc,
                                        const std::optional<QString>& title);
// The record of that uid, deleted or not: the store holds one per uid of each entity.
BaseSchemaPtr qyGetAnyRecordWithMoc(const QString& entityName, ObjectContext& moc, const QString& uid);
// Inserts a record with its creation values, then the given uid (a new one without) and the
// given title (the empty title stays without). Nothing is saved; null for an unknown entity.
BaseSchemaPtr qyCreateRecordWithMoc(const QString& entityName, ObjectContext& moc,
                                    const std::optional<QString>& uid, const std::optional<QString>& title);

// The live record with the title (compared ignoring case and diacritics, used as given), else
// a new one with it and the uid (a new one without). In a main context the new record stays
// unsaved; a child finds or makes it on its root context's queue, which saves it at once, so
// children working side by side that name the same new title get one record.
BaseSchemaPtr findOrMakeRecordWithTitle(const QString& entityName, ObjectContext& moc, const QString& title,
                                        const std::optional<QString>& uid);

// The filters of the two lookups for one uid or title: the by-uid and by-title filter texts
// with the argument.
Predicate byUidPredicate(const QString& uid);
Predicate byTitlePredicate(const QString& title);

// Answers of lookups kept from one memo for the next: a run of batches, each in a context of
// its own under one root (an import of many documents), asks for the same titles and uids in
// every batch. A memo made with them notes the ids of the existing records its fetches found;
// a later memo takes such an answer instead of fetching while every record of it is still
// live in the asking context and still matches the lookup, and only until a record of its
// entity is made or revived (which makes every memo forget). An answer that found nothing, or
// a record not yet saved, is not kept. Safe on any thread.
struct KeptLookups;
std::shared_ptr<KeptLookups> newKeptLookups();

// While it lives, the lookups of this file (and the other lookups of related records that go
// through recordsMatching) made in its context answer from what the same lookup found earlier
// in its life: a batch that reads the categories, contacts and tags of many documents fetches
// each once. A record made through qyCreateRecordWithMoc, in any context, or revived, makes
// every memo forget the answers about its entity. For batches that change related records in
// no other way; one memo per context at a time. Safe on any thread.
class RecordLookupMemo {
 public:
  explicit RecordLookupMemo(ObjectContext& context, std::shared_ptr<KeptLookups> kept = nullptr);
  ~RecordLookupMemo();
  RecordLookupMemo(const RecordLookupMemo&) = delete;
  RecordLookupMemo& operator=(const RecordLookupMemo&) = delete;

  // Forgets, in every memo, the answers about the entity.
  static void forgetEntity(const QString& entityName);

 private:
  ObjectContext& context_;
};

// The records of the entity that match, at most `limit` (0: all); empty after a failed fetch.
std::vector<RecordPtr> recordsMatching(const QString& entityName, ObjectContext& moc, const Predicate& predicate,
                                       int limit = 0);

// The existing records (not deleted) of those uids, in the store's order: answered from a
// memo by the uids themselves, without a filter text made for every question.
std::vector<RecordPtr> existingRecordsWithUids(const QString& entityName, ObjectContext& moc, const QStringList& uids);

// The same, typed by record class.
template <class T>
std::shared_ptr<T> fetchRecord(const std::optional<QString>& uid, ObjectContext* moc) {
  return std::dynamic_pointer_cast<T>(qyGetRecordWithMoc(T::kEntityName, moc, uid));
}
template <class T>
std::shared_ptr<T> fetchRecordByTitle(const std::optional<QString>& title, ObjectContext* moc) {
  return std::dynamic_pointer_cast<T>(qyGetRecordWithMocByTitle(T::kEntityName, moc, title));
}
template <class T>
std::shared_ptr<T> fetchAnyRecord(const QString& uid, ObjectContext& moc) {
  return std::dynamic_pointer_cast<T>(qyGetAnyRecordWithMoc(T::kEntityName, moc, uid));
}
// The live record of that uid; its tombstone brought back to life (deleted_ cleared, not
// saved) rather than a second record beside it; else a new record with the uid and title.
template <class T>
std::shared_ptr<T> fetchReviveOrInsertRecord(const QString& uid, const QString& title, ObjectContext& moc);
template <class T>
std::shared_ptr<T> insertRecord(const std::optional<QString>& uid, const std::optional<QString>& title,
                                ObjectContext& moc) {
  return std::dynamic_pointer_cast<T>(qyCreateRecordWithMoc(T::kEntityName, moc, uid, title));
}

template <class T>
std::shared_ptr<T> fetchReviveOrInsertRecord(const QString& uid, const QString& title, ObjectContext& moc) {
  if (std::shared_ptr<T> existing = fetchAnyRecord<T>(uid, moc)) {
    if (existing->qyIsDeleted()) {
      existing->setQyIsDeleted(false);
      RecordLookupMemo::forgetEntity(T::kEntityName);
    }
    return existing;
  }
  return insertRecord<T>(uid, title, moc);
}

}  // namespace qd

#endif  // QUILLDESK_MODEL_RECORD_LOOKUP_H_
