/*
 * Orders rows in memory by turning each column's stored values into small integer keys and sorting
 * by those. storedOrderTerms resolves sort descriptors to attributes and comparisons, and
 * fromColumn copies a cell out of a statement. orderStoredRows then has keysOf make the keys of
 * each column, through the ranking helpers, before it compares any rows. A key has a meaning only
 * within its own column and call, because ranks depend on the other values present.
 */
#include "platform/store/stored_row_order.h"

#include "platform/store/collation.h"

#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

namespace qd {

StoredSortValue StoredSortValue::fromColumn(sqlite3_stmt* statement, int column) {
  StoredSortValue value;
  // The type is asked before the value is read, as reading a column in another form can convert
  // it.
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      value.kind = Kind::Integer;
      value.integer = sqlite3_column_int64(statement, column);
      break;
    case SQLITE_FLOAT:
      value.kind = Kind::Real;
      value.real = sqlite3_column_double(statement, column);
      break;
    case SQLITE_TEXT:
      value.kind = Kind::Text;
      value.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                               sqlite3_column_bytes(statement, column));
      break;
    case SQLITE_BLOB:
      value.kind = Kind::Blob;
      value.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                               sqlite3_column_bytes(statement, column));
      break;
    // NULL keeps the default kind, Null.
    default:
      break;
  }
  return value;
}

namespace {

using Kind = StoredSortValue::Kind;

// A number as SQLite compares it: integers exactly, against reals through the wider type.
struct Number {
  bool isReal = false;
  int64_t integer = 0;
  double real = 0;
};

int compareNumbers(const Number& a, const Number& b) {
  // Integers are not converted: 9007199254740992 and 9007199254740993 differ here but would be
  // equal as doubles.
  if (!a.isReal && !b.isReal) return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
  const long double x = a.isReal ? static_cast<long double>(a.real) : static_cast<long double>(a.integer);
  const long double y = b.isReal ? static_cast<long double>(b.real) : static_cast<long double>(b.integer);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Dense ranks of the items in order: equal ones (compare() == 0) share a rank.
template <typename T, typename Compare>
std::vector<int64_t> denseRanks(const std::vector<T>& items, Compare compare) {
  // Sorts positions, not items, so that each rank can be put back at its item's place. Under a
  // plain comparison, the items "b", "a", "b" give the order 1, 0, 2 and the ranks 1, 0, 1.
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(items[a], items[b]) < 0; });
  std::vector<int64_t> ranks(items.size());
  int64_t rank = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    // In sorted order equal items are neighbours, so comparing with the one before is enough to
    // find a new rank.
    if (i > 0 && compare(items[order[i - 1]], items[order[i]]) != 0) ++rank;
    ranks[order[i]] = rank;
  }
  return ranks;
}

// Numbers by their place among each other: integers alone (dates, flags) are their own order.
std::vector<int64_t> numberRanksOf(const std::vector<Number>& numbers) {
  // One real is enough to rank the whole column, since keys must be comparable with each other: 5,
  // 2.5, 5 become 1, 0, 1. Without reals the integers serve as keys unchanged and no sort is
  // needed.
  if (std::any_of(numbers.begin(), numbers.end(), [](const Number& n) { return n.isReal; }))
    return denseRanks(numbers, compareNumbers);
  std::vector<int64_t> integers;
  integers.reserve(numbers.size());
  for (const Number& number : numbers) integers.push_back(number.integer);
  return integers;
}

// The items are distinct by bytes, yet two of them can share a rank when the localised comparison
// finds them equal. Rows holding them then go on to the next column or the row id.
std::vector<int64_t> textRanks(const std::vector<QByteArray>& distinct, SortDescriptor::Comparison comparison) {
  if (comparison == SortDescriptor::Comparison::Plain)
    return denseRanks(distinct, [](const QByteArray& a, const QByteArray& b) { return a < b ? -1 : (b < a ? 1 : 0); });
  const CaseSensitivity sensitivity =
      comparison == SortDescriptor::Comparison::Localized ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
  // Decoded once here, not at each comparison of the sort.
  std::vector<QString> texts;
  texts.reserve(distinct.size());
  for (const QByteArray& bytes : distinct) texts.push_back(QString::fromUtf8(bytes));
  return denseRanks(texts, [sensitivity](const QString& a, const QString& b) { return localizedCompare(a, b, sensitivity); });
}

// A value's place in its column's order: its class (NULL, number, text, blob, in SQLite's
// order), then its place within the class.
struct SortKey {
  // 0 for NULL, 1 for a number, 2 for text and 3 for a blob, so comparing kinds first gives the
  // order of the classes.
  int kind = 0;
  int64_t value = 0;
};

// -1, 0 or 1 as a ascending compares with b.
int compareKeys(const SortKey& a, const SortKey& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
}

// Each value's key. Texts and blobs are ranked apart (a blob never meets a collation), each
// distinct one ordered once; rows then compare by integers.
std::vector<SortKey> keysOf(const std::vector<StoredSortValue>& values, SortDescriptor::Comparison comparison) {
  std::vector<Number> numbers;
  std::vector<QByteArray> texts, blobs;
  QHash<QByteArray, int> textIndex, blobIndex;
  // NULL keeps -1, which is never used as an index because its case below reads no rank.
  std::vector<int> place(values.size(), -1);  // in numbers, texts or blobs by the value's class
  for (size_t i = 0; i < values.size(); ++i) {
    const StoredSortValue& value = values[i];
    if (value.kind == Kind::Integer || value.kind == Kind::Real) {
      // Numbers are not made distinct: each has a place of its own, and equal ones get equal keys
      // anyway.
      place[i] = static_cast<int>(numbers.size());
      numbers.push_back({value.kind == Kind::Real, value.integer, value.real});
    } else if (value.kind == Kind::Text || value.kind == Kind::Blob) {
      const bool text = value.kind == Kind::Text;
      QHash<QByteArray, int>& index = text ? textIndex : blobIndex;
      std::vector<QByteArray>& distinct = text ? texts : blobs;
      auto found = index.constFind(value.bytes);
      // Only the first occurrence of a text or blob is added; later ones take its place number, so
      // the costly comparison runs over distinct texts only.
      if (found == index.constEnd()) {
        found = index.insert(value.bytes, static_cast<int>(distinct.size()));
        distinct.push_back(value.bytes);
      }
      place[i] = *found;
    }
  }
  // Ranks can be made only now that all the column's values are gathered.
  const std::vector<int64_t> numberRanks = numberRanksOf(numbers);
  const std::vector<int64_t> ranksOfTexts = textRanks(texts, comparison);
  const std::vector<int64_t> ranksOfBlobs = textRanks(blobs, SortDescriptor::Comparison::Plain);
  // For NULL, 7, "b", "a", "b" in plain order, the distinct texts are "b" and "a" with ranks 1 and
  // 0, and the keys become {0,0}, {1,7}, {2,1}, {2,0}, {2,1}.
  std::vector<SortKey> keys(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    switch (values[i].kind) {
      case Kind::Null: break;
      case Kind::Integer:
      case Kind::Real: keys[i] = {1, numberRanks[place[i]]}; break;
      case Kind::Text: keys[i] = {2, ranksOfTexts[place[i]]}; break;
      case Kind::Blob: keys[i] = {3, ranksOfBlobs[place[i]]}; break;
    }
  }
  return keys;
}

}  // namespace

std::optional<std::vector<StoredOrderTerm>> storedOrderTerms(const std::vector<SortDescriptor>& sort,
                                                            const EntityDescription& entity,
                                                            const ObjectModel& model) {
  std::vector<StoredOrderTerm> terms;
  for (const SortDescriptor& descriptor : sort) {
    StoredOrderTerm term;
    term.attribute = entity.indexOf(descriptor.key);
    if (term.attribute < 0) return std::nullopt;
    AttributeType type = entity.attribute(term.attribute).type;
    if (!descriptor.referencedEntity.isEmpty()) {
      term.referenced = model.entity(descriptor.referencedEntity);
      term.referencedAttribute = term.referenced ? term.referenced->indexOf(descriptor.referencedKey) : -1;
      // An unknown entity has left the index at -1, so the first test returns before the null
      // pointer is used.
      if (term.referencedAttribute < 0 || term.referenced->indexOf(u"uid") < 0) return std::nullopt;
      // The values compared are those of the referenced attribute, so its type decides whether a
      // collation applies, not that of the attribute holding the uid.
      type = term.referenced->attribute(term.referencedAttribute).type;
    }
    // A collation applies to text attributes only; other columns compare as stored.
    term.order = {type == AttributeType::String ? descriptor.comparison : SortDescriptor::Comparison::Plain,
                  descriptor.ascending};
    terms.push_back(term);
  }
  return terms;
}

// `values` needs an element for each column, each at least as long as `rows`. The keys are made
// for whole columns first; after that only integers are compared.
std::vector<int64_t> orderStoredRows(const std::vector<int64_t>& rows,
                                     const std::vector<std::vector<StoredSortValue>>& values,
                                     const std::vector<StoredSortColumn>& columns) {
  std::vector<std::vector<SortKey>> keys;
  keys.reserve(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) keys.push_back(keysOf(values[c], columns[c].comparison));
  const auto before = [&](const SortKey& a, const SortKey& b, bool ascending, int64_t rowA, int64_t rowB) {
    const int compared = compareKeys(a, b);
    // Descending reverses the key comparison alone. Rows 9 and 4 with equal keys come out as 4, 9
    // in both directions.
    if (compared != 0) return ascending ? compared < 0 : compared > 0;
    return rowA < rowB;
  };
  std::vector<int64_t> ordered;
  ordered.reserve(rows.size());
  if (columns.size() == 1) {
    // The common case, one key: flat records sort fastest.
    struct Keyed {
      SortKey key;
      int64_t row;
    };
    std::vector<Keyed> keyed(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) keyed[i] = {keys[0][i], rows[i]};
    const bool ascending = columns[0].ascending;
    std::sort(keyed.begin(), keyed.end(),
              [&](const Keyed& a, const Keyed& b) { return before(a.key, b.key, ascending, a.row, b.row); });
    for (const Keyed& entry : keyed) ordered.push_back(entry.row);
    return ordered;
  }
  // Positions are sorted instead of row ids, because the keys are found by position.
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The first column whose keys differ decides. When none differs, or there are no columns, the
  // row ids do.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t c = 0; c < columns.size(); ++c)
      if (compareKeys(keys[c][a], keys[c][b]) != 0)
        return before(keys[c][a], keys[c][b], columns[c].ascending, rows[a], rows[b]);
    return rows[a] < rows[b];
  });
  for (size_t i : order) ordered.push_back(rows[i]);
  return ordered;
}

}  // namespace qd
