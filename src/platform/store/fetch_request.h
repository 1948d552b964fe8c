// What a fetch asks of a context: the entity, a predicate, sort descriptors, a window of
// the result, and for counting queries the keys to group by.

#ifndef QUILLDESK_PLATFORM_STORE_FETCH_REQUEST_H_
#define QUILLDESK_PLATFORM_STORE_FETCH_REQUEST_H_

#include "platform/store/predicate.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qd {

struct SortDescriptor {
  enum class Comparison {
    Plain,                     // by value; text by code point
    Localized,                 // text by the user's locale
    LocalizedCaseInsensitive,  // the same, ignoring case
  };
  QString key;
  bool ascending = true;
  Comparison comparison = Comparison::Plain;
  // Set to order by a value of another record: `key` then holds that record's uid, and the
  // referenced entity's `referencedKey` of the record with that uid is compared (a document's
  // contact by the contact's title). A uid that names no record sorts as an unset value.
  QString referencedEntity;
  QString referencedKey;
};

struct FetchRequest {
  explicit FetchRequest(QString entity) : entityName(std::move(entity)) {}

  QString entityName;
  std::optional<Predicate> predicate;
  // Unset values sort before every set value in ascending order (after them descending).
  std::vector<SortDescriptor> sortDescriptors;
  int fetchLimit = 0;  // 0: no limit
  int fetchOffset = 0;
  // A fetch of more than 64 stored rows gives records that read their values on first use, a
  // group of them at a time (ObjectContext). False reads them with the fetch, in one statement:
  // for callers that read every record they fetch, which the later reads would cost a fifth more.
  bool valuesOnFirstUse = true;
};

// A counting query over the records as saved in the store (unsaved changes of contexts
// take no part): one row per distinct combination of the grouping keys, each an object
// of those keys' values and the count under `countName`.
struct GroupedCountRequest {
  explicit GroupedCountRequest(QString entity) : entityName(std::move(entity)) {}

  QString entityName;
  std::optional<Predicate> predicate;
  QStringList groupByKeys;
  QString countName = "count";
};

// A read of a few attributes of every record as saved in the store that matches a compiled
// predicate, handed row by row to a visitor (the values of `keys`, then for each of
// `conditions` a Bool: whether the record matches it, then with `rowNumbers` the row of the
// record's object id as an Int), without making records: for passes over a whole table that
// only add up or note ids.
struct StoredValuesRequest {
  explicit StoredValuesRequest(QString entity) : entityName(std::move(entity)) {}

  QString entityName;
  std::optional<Predicate> predicate;
  QStringList keys;
  std::vector<Predicate> conditions;
  bool rowNumbers = false;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_FETCH_REQUEST_H_
