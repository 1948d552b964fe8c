// The counts of the badge pass: for every node with a badge predicate the number of its
// documents, and for every record node its live documents. When the store holds everything
// (no unsaved changes in the context chain), all of them come from one pass over the stored
// documents: the nodes that carry a grouping are added up from the grouping keys, the others
// from one flag per predicate; otherwise every node gets a count request of its own, which
// sees the unsaved changes. On the context's queue.

#ifndef QUILLDESK_WINDOW_SIDEBAR_BADGE_COUNTER_H_
#define QUILLDESK_WINDOW_SIDEBAR_BADGE_COUNTER_H_

#include "platform/store/object_context.h"
#include "window/sidebar/tree_object.h"

#include <map>

namespace qd {

// The key under which a node's badge count is kept: its badge predicate's text.
QString badgeCountKey(const TreeObject& node);
// The key of a record node's count of live documents.
QString recordCountKey(const TreeObject& node);

struct BadgeCounts {
  std::map<QString, int64_t> byKey;  // by badgeCountKey and recordCountKey
  std::vector<int64_t> also;         // of the other predicates asked for, in their order
};

// The nodes' counts, and in the same pass the documents of each of `alsoCount`.
BadgeCounts countBadges(const TreeContent& nodes, ObjectContext& context, bool storedOnly,
                        const std::vector<Predicate>& alsoCount = {});

// The distinct values of a stored key among the documents of a compiled predicate (grouped in
// the store); nothing when the store cannot answer. Stored records only.
std::optional<std::vector<Value>> distinctStoredValues(ObjectContext& context, const Predicate& predicate,
                                                       const QString& key);

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_BADGE_COUNTER_H_
