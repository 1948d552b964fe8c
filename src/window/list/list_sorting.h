// The order of the document list: a sort key and a direction, kept in the user defaults
// ("sortByField", "sortAscending") and turned into the store's sort descriptors, so that
// every key sorts in SQL (the contact and category titles through the record they name).
// Main thread (the user defaults); the descriptor functions are pure.

#ifndef QUILLDESK_WINDOW_LIST_LIST_SORTING_H_
#define QUILLDESK_WINDOW_LIST_LIST_SORTING_H_

#include "platform/store/fetch_request.h"

#include <QString>

#include <vector>

namespace qd {

inline const QString kSortByFieldDefaultsKey = QStringLiteral("sortByField");
inline const QString kSortAscendingDefaultsKey = QStringLiteral("sortAscending");

namespace sort_field {
inline const QString kDate = QStringLiteral("date");
inline const QString kPaymentDate = QStringLiteral("paymentDate");
inline const QString kGross = QStringLiteral("gross");
inline const QString kCurrency = QStringLiteral("currencyCode");
inline const QString kProvider = QStringLiteral("qyContactTitle");
inline const QString kCategory = QStringLiteral("qyCategoryTitle");
inline const QString kUpdated = QStringLiteral("dateUpdated");
}  // namespace sort_field

struct ListSort {
  QString field = sort_field::kDate;
  bool ascending = false;  // newest first by date
};

// The key as the list uses it: the older stored key paths "qyContact.title" and
// "qyCategory.title" name the provider and category keys.
QString normalizedSortField(const QString& field);
// One descriptor on the key; the text keys compare by the user's locale.
std::vector<SortDescriptor> listSortDescriptors(const ListSort& sort);

ListSort storedListSort();
void storeSortField(const QString& field);
void storeSortAscending(bool ascending);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_LIST_SORTING_H_
