// The document features the filter bar's "Features" button offers, in menu order: kind,
// credit or debit, starred, paid, confirmed. Only bookings (no document type) are credit,
// debit, paid or not paid.

#ifndef QUILLDESK_WINDOW_FILTER_FEATURE_FILTERS_H_
#define QUILLDESK_WINDOW_FILTER_FEATURE_FILTERS_H_

#include <QString>

#include <vector>

namespace qd {

struct FeatureFilter {
  const char* title;  // a localisation key; nullptr for a separator
  QString format;     // a predicate format without arguments
};

const std::vector<FeatureFilter>& featureFilters();

}  // namespace qd

#endif  // QUILLDESK_WINDOW_FILTER_FEATURE_FILTERS_H_
