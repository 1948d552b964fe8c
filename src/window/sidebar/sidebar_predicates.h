// The predicates and document orders the sidebar's nodes share, made once.

#ifndef QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_PREDICATES_H_
#define QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_PREDICATES_H_

#include "platform/store/fetch_request.h"
#include "platform/store/predicate.h"

#include <vector>

namespace qd {

// "(deleted_ <> TRUE AND archived <> TRUE)"
const Predicate& livePredicate();
// live AND "confirmed <> TRUE"
const Predicate& unconfirmedPredicate();
// "archived == TRUE AND deleted_ <> TRUE"
const Predicate& archivedPredicate();
// "(deleted_ <> TRUE)"
const Predicate& notDeletedPredicate();
// The AND of the live predicate and the format filled with the arguments, in that order.
Predicate liveAnd(const QString& format, const std::vector<Value>& arguments = {});

std::vector<SortDescriptor> byDate();
std::vector<SortDescriptor> byUpdate();
std::vector<SortDescriptor> byCreation();
std::vector<SortDescriptor> byTitle();

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_PREDICATES_H_
