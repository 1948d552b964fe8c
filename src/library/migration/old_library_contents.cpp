/*
 * Reads what the conversion needs from an open OldLibraryStore into one OldLibraryContents. The
 * main records come first and get a uid where they lack one, since the lookup tables and tag lists
 * built afterwards copy those uids. File, storage, tax and bank records are read only to be
 * regrouped under the key of the file or document they belong to. A failed read ends the work with
 * nothing returned, so a caller never sees partly filled contents.
 */
#include "library/migration/old_library_contents.h"

#include "foundation/uid.h"
#include "library/migration/old_library_model.h"

namespace qd {

namespace {

// Runs after the records have been given their uids. A record without a text uid would get no
// entry here, and links to it would turn into null.
QHash<int64_t, QString> uidsByKey(const std::vector<OldRecord>& records) {
  QHash<int64_t, QString> uids;
  for (const OldRecord& record : records) {
    if (record[QStringLiteral("uid")].isString()) uids.insert(record.pk, record[QStringLiteral("uid")].toString());
  }
  return uids;
}

// For each document, the named text of the targets its many-to-many relationship reaches.
std::optional<QHash<int64_t, QStringList>> relatedTexts(const OldLibraryStore& store, const QString& relationship,
                                                        const std::vector<OldRecord>& targets, const QString& property,
                                                        QString* error) {
  // The join table yields only pairs of row keys, so the targets' texts are indexed first and each
  // pair is then resolved through that index.
  const std::optional<OldRecordPairs> pairs = store.fetchPairs(kOldDocumentEntity, relationship, error);
  if (!pairs) return std::nullopt;
  QHash<int64_t, QString> texts;
  for (const OldRecord& target : targets) {
    if (target[property].isString()) texts.insert(target.pk, target[property].toString());
  }
  QHash<int64_t, QStringList> byDocument;
  // A pair whose target is unknown or has no such text is skipped, and a document left without
  // texts gets no entry. With the texts 7: A and 8: B, the pairs (1,7), (1,8) and (2,9) give
  // document 1 the list A, B and document 2 nothing.
  for (const auto& [document, target] : *pairs) {
    if (texts.contains(target)) byDocument[document] << texts.value(target);
  }
  return byDocument;
}

}  // namespace

// The result points into storageOfFile, so it lasts only while these contents live and that table
// is not changed.
const OldRecord* OldLibraryContents::storage(const OldRecord& document, const QString& fileRelationship) const {
  const Value& file = document[fileRelationship];
  if (!file.isInt()) return nullptr;
  const auto found = storageOfFile.find(file.toInt());
  return found == storageOfFile.end() ? nullptr : &found.value();
}

std::optional<OldLibraryContents> readOldLibraryContents(const OldLibraryStore& store, QString* error) {
  OldLibraryContents contents;
  const std::pair<const QString&, std::vector<OldRecord>*> converted[] = {
      {kOldCategoryEntity, &contents.categories},
      {kOldSenderEntity, &contents.senders},
      {kOldDocumentEntity, &contents.documents},
      {kOldTagEntity, &contents.tags},
  };
  for (const auto& [entity, records] : converted) {
    std::optional<std::vector<OldRecord>> fetched = store.fetch(entity, error);
    if (!fetched) return std::nullopt;
    *records = std::move(*fetched);
    // A record the older version kept without uid would reach no device: it gets one here,
    // before anything refers to it.
    for (OldRecord& record : *records) {
      // An empty text counts as no uid. The new uid goes only into the record in memory; the store
      // is not written to.
      const Value& uid = record[QStringLiteral("uid")];
      if (!uid.isString() || uid.toString().isEmpty()) record.values[QStringLiteral("uid")] = Value(qyUUID());
    }
  }
  // Must follow the loop above, because these tables copy the uids, including those just handed
  // out.
  contents.categoryUids = uidsByKey(contents.categories);
  contents.senderUids = uidsByKey(contents.senders);

  // Each read runs only if the one before it succeeded, so error keeps the message of the first
  // failure and testing banks alone covers all four.
  const std::optional<std::vector<OldRecord>> files = store.fetch(kOldFileEntity, error);
  const std::optional<std::vector<OldRecord>> storages = files ? store.fetch(kOldFileStorageEntity, error) : std::nullopt;
  const std::optional<std::vector<OldRecord>> taxValues =
      storages ? store.fetch(kOldTaxValueEntity, error) : std::nullopt;
  const std::optional<std::vector<OldRecord>> banks = taxValues ? store.fetch(kOldBankEntity, error) : std::nullopt;
  if (!banks) return std::nullopt;
  // The pointers refer to elements of storages, which stays unchanged while they are in use. The
  // records themselves are copied into contents, because storages ends with this function.
  QHash<int64_t, const OldRecord*> storageByKey;
  for (const OldRecord& storage : *storages) storageByKey.insert(storage.pk, &storage);
  for (const OldRecord& file : *files) {
    const Value& storage = file[QStringLiteral("storage")];
    if (storage.isInt() && storageByKey.contains(storage.toInt()))
      contents.storageOfFile.insert(file.pk, *storageByKey.value(storage.toInt()));
  }
  for (const OldRecord& taxValue : *taxValues) {
    const Value& document = taxValue[QStringLiteral("document")];
    if (document.isInt()) contents.taxValuesOfDocument[document.toInt()].push_back(taxValue);
  }

  std::optional<QHash<int64_t, QStringList>> ibans =
      relatedTexts(store, QStringLiteral("banks"), *banks, QStringLiteral("iban"), error);
  // Uses contents.tags and not a fresh read, because uids handed out above exist only there.
  std::optional<QHash<int64_t, QStringList>> tagUids =
      ibans ? relatedTexts(store, QStringLiteral("tags"), contents.tags, QStringLiteral("uid"), error) : std::nullopt;
  if (!tagUids) return std::nullopt;
  contents.ibansOfDocument = std::move(*ibans);
  contents.tagUidsOfDocument = std::move(*tagUids);
  return contents;
}

}  // namespace qd
