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
  if (!a.isReal && !b.isReal) return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
  const long double x = a.isReal ? static_cast<long double>(a.real) : static_cast<long double>(a.integer);
  const long double y = b.isReal ? static_cast<long double>(b.real) : static_cast<long double>(b.integer);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Dense ranks of the items in order: equal ones (compare() == 0) share a rank.
template <typename T, typename Compare>
std::vector<int64_t> denseRanks(const std::vector<T>& items, Compare compare) {
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(items[a], items[b]) < 0; });
  std::vector<int64_t> ranks(items.size());
  int64_t rank = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && compare(items[order[i - 1]], items[order[i]]) != 0) ++rank;
    ranks[order[i]] = rank;
  }
  return ranks;
}

std::vector<int64_t> numberRanksOf(const std::vector<Number>& numbers) {
  if (std::any_of(numbers.begin(), numbers.end(), [](const Number& n) { return n.isReal; }))
    return denseRanks(numbers, compareNumbers);
  // Integers only (dates, flags): their distinct values, sorted, give the ranks.
  std::vector<int64_t> distinct;
  distinct.reserve(numbers.size());
  for (const Number& number : numbers) distinct.push_back(number.integer);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<int64_t> ranks;
  ranks.reserve(numbers.size());
  for (const Number& number : numbers)
    ranks.push_back(std::lower_bound(distinct.begin(), distinct.end(), number.integer) - distinct.begin());
  return ranks;
}

std::vector<int64_t> textRanks(const std::vector<QByteArray>& distinct, SortDescriptor::Comparison comparison) {
  if (comparison == SortDescriptor::Comparison::Plain)
    return denseRanks(distinct, [](const QByteArray& a, const QByteArray& b) { return a < b ? -1 : (b < a ? 1 : 0); });
  const CaseSensitivity sensitivity =
      comparison == SortDescriptor::Comparison::Localized ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
  std::vector<QString> texts;
  texts.reserve(distinct.size());
  for (const QByteArray& bytes : distinct) texts.push_back(QString::fromUtf8(bytes));
  return denseRanks(texts, [sensitivity](const QString& a, const QString& b) { return localizedCompare(a, b, sensitivity); });
}

// Each value's place in the column's order, as one number: NULL first, then the numbers, the
// texts and the blobs, each class ranked apart (a blob never meets a collation). Each distinct
// value is ordered once; rows then compare by integers.
std::vector<int64_t> ranksOf(const std::vector<StoredSortValue>& values, SortDescriptor::Comparison comparison) {
  std::vector<Number> numbers;
  std::vector<QByteArray> texts, blobs;
  QHash<QByteArray, int> textIndex, blobIndex;
  std::vector<int> place(values.size(), -1);  // in numbers, texts or blobs by the value's class
  for (size_t i = 0; i < values.size(); ++i) {
    const StoredSortValue& value = values[i];
    if (value.kind == Kind::Integer || value.kind == Kind::Real) {
      place[i] = static_cast<int>(numbers.size());
      numbers.push_back({value.kind == Kind::Real, value.integer, value.real});
    } else if (value.kind == Kind::Text || value.kind == Kind::Blob) {
      const bool text = value.kind == Kind::Text;
      QHash<QByteArray, int>& index = text ? textIndex : blobIndex;
      std::vector<QByteArray>& distinct = text ? texts : blobs;
      auto found = index.constFind(value.bytes);
      if (found == index.constEnd()) {
        found = index.insert(value.bytes, static_cast<int>(distinct.size()));
        distinct.push_back(value.bytes);
      }
      place[i] = *found;
    }
  }
  const std::vector<int64_t> numberRanks = numberRanksOf(numbers);
  const std::vector<int64_t> ranksOfTexts = textRanks(texts, comparison);
  const std::vector<int64_t> ranksOfBlobs = textRanks(blobs, SortDescriptor::Comparison::Plain);
  const int64_t textBase = 1 + static_cast<int64_t>(numbers.size());
  const int64_t blobBase = textBase + static_cast<int64_t>(texts.size());
  std::vector<int64_t> ranks(values.size(), 0);
  for (size_t i = 0; i < values.size(); ++i) {
    switch (values[i].kind) {
      case Kind::Null: break;
      case Kind::Integer:
      case Kind::Real: ranks[i] = 1 + numberRanks[place[i]]; break;
      case Kind::Text: ranks[i] = textBase + ranksOfTexts[place[i]]; break;
      case Kind::Blob: ranks[i] = blobBase + ranksOfBlobs[place[i]]; break;
    }
  }
  return ranks;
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
      if (term.referencedAttribute < 0 || term.referenced->indexOf(u"uid") < 0) return std::nullopt;
      type = term.referenced->attribute(term.referencedAttribute).type;
    }
    // A collation applies to text attributes only; other columns compare as stored.
    term.order = {type == AttributeType::String ? descriptor.comparison : SortDescriptor::Comparison::Plain,
                  descriptor.ascending};
    terms.push_back(term);
  }
  return terms;
}

std::vector<int64_t> orderStoredRows(const std::vector<int64_t>& rows,
                                     const std::vector<std::vector<StoredSortValue>>& values,
                                     const std::vector<StoredSortColumn>& columns) {
  std::vector<std::vector<int64_t>> ranks;
  ranks.reserve(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    ranks.push_back(ranksOf(values[c], columns[c].comparison));
    // Descending: the ranks turned round, so that every column sorts ascending.
    if (!columns[c].ascending)
      for (int64_t& rank : ranks.back()) rank = -rank;
  }
  std::vector<int64_t> ordered;
  ordered.reserve(rows.size());
  if (columns.size() <= 1) {
    // The common case, one key: flat pairs sort fastest.
    std::vector<std::pair<int64_t, int64_t>> keyed(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) keyed[i] = {columns.empty() ? 0 : ranks[0][i], rows[i]};
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [rank, row] : keyed) ordered.push_back(row);
    return ordered;
  }
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (const std::vector<int64_t>& column : ranks)
      if (column[a] != column[b]) return column[a] < column[b];
    return rows[a] < rows[b];
  });
  for (size_t i : order) ordered.push_back(rows[i]);
  return ordered;
}

}  // namespace qd
