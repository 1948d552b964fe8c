// Compiles predicates to SQL for one entity's table. Internal to the store.
//
// Every compiled condition yields 0 or 1, never NULL, so NOT and OR over it mean what
// they mean in memory (the nil rules of predicate.h). Values are always bound, never
// written into the SQL text. Parts that cannot run in SQL (computed keys, key paths
// through values, @count, comparisons of two key paths) are left as a remainder that the
// context evaluates on the fetched records; only whole conjuncts of a top-level AND are
// split off that way, so the SQL part never lets through less than the predicate does.

#ifndef QUILLDESK_PLATFORM_STORE_SQL_PREDICATE_H_
#define QUILLDESK_PLATFORM_STORE_SQL_PREDICATE_H_

#include "platform/store/entity_model.h"
#include "platform/store/fetch_request.h"
#include "platform/store/predicate.h"
#include "platform/store/sql_value.h"

#include <optional>
#include <vector>

namespace qd {

struct SqlFragment {
  QString sql;
  std::vector<SqlValue> bindings;
};

struct CompiledPredicate {
  SqlFragment where;                 // "1" when nothing compiled
  std::optional<Predicate> sqlPart;  // the predicate that `where` is equivalent to
  std::optional<Predicate> remainder;
};

// Comparisons with title keys go to the remainder with TitleKeys::InMemory.
CompiledPredicate compilePredicate(const std::optional<Predicate>& predicate, const EntityDescription& entity,
                                   TitleKeys titleKeys = TitleKeys::InSql);

// ORDER BY text for the descriptors, ending with the row id so ties have one order; nullopt
// when a key is no stored attribute (the context then sorts in memory). A referenced value
// is read by a subquery on the referenced entity's uid.
std::optional<QString> compileSortOrder(const std::vector<SortDescriptor>& sort, const EntityDescription& entity,
                                        const ObjectModel& model);
// GROUP BY text for the attributes. The terms keep SQLite from walking an index for the
// grouping: over most of a table a scan and a sort of the few grouped columns are several
// times faster than a row lookup per index entry.
QString compileGrouping(const std::vector<int>& attributes, const EntityDescription& entity);

QString quotedIdentifier(const QString& name);
QString searchTableName(const EntityDescription& entity);
// The content of the full-text index for a searchable value.
QString searchableText(const Value& value);
// Beside the full-text index, which keeps no text, a table of the same folded texts by row:
// comparisons the indexes do not answer whole (ENDSWITH, ==) read stored text rather than
// folding every row's text anew (short_search.h has the indexes that serve them). Its column
// of an attribute is foldedColumnName.
QString foldedTableName(const EntityDescription& entity);
QString foldedColumnName(const AttributeDescription& attribute);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_SQL_PREDICATE_H_
