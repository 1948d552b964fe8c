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

// A value reduced to what ordering needs: its class and a number, or the rank of its text or
// blob among the column's distinct ones.
struct SortKey {
  int kind = 0;  // 0 NULL, 1 number, 2 text, 3 blob
  bool isReal = false;
  int64_t integer = 0;  // the integer, or the rank
  double real = 0;
};

int compareNumbers(const SortKey& a, const SortKey& b) {
  if (!a.isReal && !b.isReal) return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
  // As SQLite compares an integer with a real: exactly, through the wider type.
  const long double x = a.isReal ? static_cast<long double>(a.real) : static_cast<long double>(a.integer);
  const long double y = b.isReal ? static_cast<long double>(b.real) : static_cast<long double>(b.integer);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int compareKeys(const SortKey& a, const SortKey& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.kind == 1) return compareNumbers(a, b);
  return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
}

// Ranks of the distinct byte strings in order; equal ones under the comparison share a rank.
std::vector<int64_t> ranksOf(const std::vector<QByteArray>& distinct, SortDescriptor::Comparison comparison) {
  std::vector<int> order(distinct.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<int64_t> ranks(distinct.size());
  if (comparison == SortDescriptor::Comparison::Plain) {
    std::sort(order.begin(), order.end(), [&](int a, int b) { return distinct[a] < distinct[b]; });
    for (size_t i = 0; i < order.size(); ++i) ranks[order[i]] = static_cast<int64_t>(i);
    return ranks;
  }
  const CaseSensitivity sensitivity =
      comparison == SortDescriptor::Comparison::Localized ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
  std::vector<QString> texts;
  texts.reserve(distinct.size());
  for (const QByteArray& bytes : distinct) texts.push_back(QString::fromUtf8(bytes));
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return localizedCompare(texts[a], texts[b], sensitivity) < 0; });
  int64_t rank = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && localizedCompare(texts[order[i - 1]], texts[order[i]], sensitivity) != 0) ++rank;
    ranks[order[i]] = rank;
  }
  return ranks;
}

// The keys of one column's values; texts and blobs ranked apart (a blob never meets a collation).
std::vector<SortKey> keysOf(const std::vector<StoredSortValue>& values, SortDescriptor::Comparison comparison) {
  std::vector<SortKey> keys(values.size());
  QHash<QByteArray, int> textIndex, blobIndex;
  std::vector<QByteArray> texts, blobs;
  std::vector<int> place(values.size(), -1);
  for (size_t i = 0; i < values.size(); ++i) {
    const StoredSortValue& value = values[i];
    SortKey& key = keys[i];
    switch (value.kind) {
      case Kind::Null: break;
      case Kind::Integer: key = {1, false, value.integer, 0}; break;
      case Kind::Real: key = {1, true, 0, value.real}; break;
      case Kind::Text:
      case Kind::Blob: {
        const bool text = value.kind == Kind::Text;
        QHash<QByteArray, int>& index = text ? textIndex : blobIndex;
        std::vector<QByteArray>& distinct = text ? texts : blobs;
        auto found = index.constFind(value.bytes);
        if (found == index.constEnd()) {
          found = index.insert(value.bytes, static_cast<int>(distinct.size()));
          distinct.push_back(value.bytes);
        }
        key.kind = text ? 2 : 3;
        place[i] = *found;
        break;
      }
    }
  }
  const std::vector<int64_t> textRanks = ranksOf(texts, comparison);
  const std::vector<int64_t> blobRanks = ranksOf(blobs, SortDescriptor::Comparison::Plain);
  for (size_t i = 0; i < keys.size(); ++i)
    if (place[i] >= 0) keys[i].integer = (keys[i].kind == 2 ? textRanks : blobRanks)[place[i]];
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
  std::vector<std::vector<SortKey>> keys;
  keys.reserve(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) keys.push_back(keysOf(values[c], columns[c].comparison));
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t c = 0; c < columns.size(); ++c) {
      const int compared = compareKeys(keys[c][a], keys[c][b]);
      if (compared != 0) return columns[c].ascending ? compared < 0 : compared > 0;
    }
    return rows[a] < rows[b];
  });
  std::vector<int64_t> ordered;
  ordered.reserve(rows.size());
  for (size_t i : order) ordered.push_back(rows[i]);
  return ordered;
}

}  // namespace qd
