/*
 * Joins whichever list conditions are present into one predicate.
 */
#include "window/list/list_predicate.h"

namespace qd {

Predicate documentListPredicate(const std::optional<Predicate>& node, const std::optional<Predicate>& search,
                                const std::optional<Predicate>& filter) {
  std::vector<Predicate> parts;
  for (const std::optional<Predicate>& part : {node, search, filter})
    if (part) parts.push_back(*part);
  // Added unconditionally, so parts is never empty and front() below has an element.
  parts.push_back(Predicate::format(kNotDeletedFormat));
  return parts.size() == 1 ? parts.front() : Predicate::andPredicate(std::move(parts));
}

}  // namespace qd
