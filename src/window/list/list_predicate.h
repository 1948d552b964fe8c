// The document list's predicate, from its parts: the node's, the search text's, the filter
// bar's, and always "(deleted_ <> TRUE)". Pure.

#ifndef QUILLDESK_WINDOW_LIST_LIST_PREDICATE_H_
#define QUILLDESK_WINDOW_LIST_LIST_PREDICATE_H_

#include "platform/store/predicate.h"

#include <optional>

namespace qd {

inline const QString kNotDeletedFormat = QStringLiteral("(deleted_ <> TRUE)");

// The parts given, in the order node, search, filter, then the not-deleted part; one part
// alone is that predicate itself, more are one AND compound.
Predicate documentListPredicate(const std::optional<Predicate>& node, const std::optional<Predicate>& search,
                                const std::optional<Predicate>& filter);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_LIST_LIST_PREDICATE_H_
