/*
 * Reads and writes the chosen sort order and translates it into a store descriptor. Older key
 * names are mapped both when the setting is read and when the descriptor is built, so either entry
 * point accepts them.
 */
#include "window/list/list_sorting.h"

#include "platform/kit/user_defaults.h"

namespace qd {

QString normalizedSortField(const QString& field) {
  if (field == QStringLiteral("qyContact.title")) return sort_field::kProvider;
  if (field == QStringLiteral("qyCategory.title")) return sort_field::kCategory;
  return field;
}

std::vector<SortDescriptor> listSortDescriptors(const ListSort& sort) {
  const QString field = normalizedSortField(sort.field);
  // Keys such as the date or gross are used as they stand; provider and category are redirected
  // below. For provider, the key becomes contact, looked up in ContactSchema and ordered by its
  // title.
  SortDescriptor descriptor{.key = field, .ascending = sort.ascending};
  if (field == sort_field::kProvider || field == sort_field::kCategory) {
    // The document holds the record's uid; its title is what the user sees and sorts by.
    descriptor.key = field == sort_field::kProvider ? QStringLiteral("contact") : QStringLiteral("category");
    descriptor.referencedEntity =
        field == sort_field::kProvider ? QStringLiteral("ContactSchema") : QStringLiteral("CategorySchema");
    descriptor.referencedKey = QStringLiteral("title");
  }
  if (field == sort_field::kCurrency || field == sort_field::kProvider || field == sort_field::kCategory)
    descriptor.comparison = SortDescriptor::Comparison::Localized;
  return {descriptor};
}

// With nothing stored, the result is date, descending.
ListSort storedListSort() {
  UserDefaults& defaults = UserDefaults::standard();
  return ListSort{.field = normalizedSortField(defaults.stringValue(kSortByFieldDefaultsKey, sort_field::kDate)),
                  .ascending = defaults.boolValue(kSortAscendingDefaultsKey, false)};
}

void storeSortField(const QString& field) { UserDefaults::standard().setValue(kSortByFieldDefaultsKey, Value(field)); }

void storeSortAscending(bool ascending) {
  UserDefaults::standard().setValue(kSortAscendingDefaultsKey, Value(ascending));
}

}  // namespace qd
