/*
 * Builds the table of feature choices once, on the first call, and hands out the same vector
 * afterwards. Titles and formats stay raw here: VXFilterViewController::showAmount() localises the
 * titles, parses the formats and turns null titles into separators whenever its menu is built.
 */
#include "window/filter/feature_filters.h"

namespace qd {

const std::vector<FeatureFilter>& featureFilters() {
  static const std::vector<FeatureFilter> filters = {
      {"filter.documents", QStringLiteral("doctype <> nil")},
      {"filter.credit", QStringLiteral("credit == TRUE AND doctype == nil")},
      {"filter.debit", QStringLiteral("credit <> TRUE  AND doctype == nil")},
      {nullptr, {}},
      {"Starred", QStringLiteral("star == TRUE")},
      {"Not Starred", QStringLiteral("star <> TRUE")},
      {nullptr, {}},
      {"Paid", QStringLiteral("(paymentDate <> nil AND doctype == nil)")},
      {"Not Paid/filter", QStringLiteral("(paymentDate == nil AND doctype == nil)")},
      {nullptr, {}},
      {"Confirmed", QStringLiteral("confirmed == TRUE")},
      {"Not Confirmed", QStringLiteral("confirmed <> TRUE")},
  };
  return filters;
}

}  // namespace qd
