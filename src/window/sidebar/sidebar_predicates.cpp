/*
 * Supplies the filters and sort orders for the sidebar's fetches. The fixed predicates are
 * function-local statics, parsed on the first call and then handed out by reference, while liveAnd
 * and the sort orders build a new value each time.
 */
#include "window/sidebar/sidebar_predicates.h"

#include "model/record_filters.h"

namespace qd {

const Predicate& livePredicate() {
  static const Predicate predicate = Predicate::format(kLiveFilter);
  return predicate;
}

const Predicate& unconfirmedPredicate() {
  static const Predicate predicate =
      Predicate::format(QStringLiteral("(deleted_ <> TRUE AND archived <> TRUE) AND confirmed <> TRUE"));
  return predicate;
}

const Predicate& archivedPredicate() {
  static const Predicate predicate = Predicate::format(QStringLiteral("archived == TRUE AND deleted_ <> TRUE"));
  return predicate;
}

const Predicate& notDeletedPredicate() {
  static const Predicate predicate = Predicate::format(kExistingFilter);
  return predicate;
}

// The shared live predicate is const and stays as it is; the combination is a separate predicate.
Predicate liveAnd(const QString& format, const std::vector<Value>& arguments) {
  return livePredicate().andWith(Predicate::format(format, arguments));
}

std::vector<SortDescriptor> byDate() { return {{QStringLiteral("date"), true}}; }
std::vector<SortDescriptor> byUpdate() { return {{QStringLiteral("dateUpdated"), false}}; }
std::vector<SortDescriptor> byCreation() { return {{QStringLiteral("dateCreated"), false}}; }
// Titles alone name a comparison; the other orders use the descriptor's default.
std::vector<SortDescriptor> byTitle() {
  return {{QStringLiteral("title"), true, SortDescriptor::Comparison::LocalizedCaseInsensitive}};
}

}  // namespace qd
