// What serves the searches the trigram index cannot narrow, beside the entity's table of
// folded texts (foldedTableName). Internal to the store.
//
// - The short index: an FTS5 table holding, for each row and searchable attribute, the
//   distinct characters and pairs of characters of its folded text, one term each. A needle
//   of one or two characters folded is in a text exactly when its term is among the text's.
//   Terms spell code points in hexadecimal ("u74" for "t", "u74u39" for "t9"), so that the
//   ASCII tokenizer keeps every character (blanks and punctuation too) as part of a term.
// - An index on the start of every folded text, for BEGINSWITH and == over the folded texts
//   as a range or an equality rather than a check of every row.

#ifndef QUILLDESK_PLATFORM_STORE_SHORT_SEARCH_H_
#define QUILLDESK_PLATFORM_STORE_SHORT_SEARCH_H_

#include "platform/store/entity_model.h"

#include <QStringList>

namespace qd {

// Needles of up to this many code points are looked up in the short index.
constexpr int kShortIndexLongest = 2;

QString shortIndexTableName(const EntityDescription& entity);
// Its columns are the searchable attributes, in model order; it is contentless, so a row's
// terms are taken out by naming exactly those terms again.
QString shortIndexTableSql(const EntityDescription& entity);
// The terms of a folded text, separated by blanks.
QByteArray shortIndexTerms(const QString& folded);
// The one term of a folded needle of 1 to kShortIndexLongest code points.
QString shortIndexTerm(const QString& folded);

// Folded texts are indexed by their first kFoldedStartLength code points.
constexpr int kFoldedStartLength = 32;
// The indexed expression over a folded column (its quoted name); a condition must name it exactly.
QString foldedStartOf(const QString& column);
QString foldedStartIndexName(const EntityDescription& entity, const AttributeDescription& attribute);
QString foldedStartIndexSql(const EntityDescription& entity, const AttributeDescription& attribute);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_STORE_SHORT_SEARCH_H_
