#include "platform/store/short_search.h"

#include "platform/store/sql_predicate.h"

#include <algorithm>
#include <bitset>
#include <vector>

namespace qd {
namespace {

// The second place of a term of one character: above every code point.
constexpr char32_t kNoSecond = 0x110000;

// "u" and the code point in lowercase hexadecimal.
void appendCodePoint(QByteArray& term, char32_t codePoint) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[codePoint & 0xF];
    codePoint >>= 4;
  } while (codePoint != 0);
  term += 'u';
  while (count > 0) term += digits[--count];
}

QStringList searchableColumns(const EntityDescription& entity) {
  QStringList columns;
  for (const auto& attribute : entity.attributes())
    if (attribute.searchable) columns << quotedIdentifier(attribute.name);
  return columns;
}

}  // namespace

QString shortIndexTableName(const EntityDescription& entity) { return entity.name() + "_short"; }

QString shortIndexTableSql(const EntityDescription& entity) {
  // Contentless and without positions or sizes: a term's rows are all a search asks for.
  return QString("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='', tokenize='ascii', detail='column', "
                 "columnsize=0)")
      .arg(quotedIdentifier(shortIndexTableName(entity)), searchableColumns(entity).join(", "));
}

QByteArray shortIndexTerms(const QString& folded) {
  const QList<uint> codePoints = folded.toUcs4();
  QByteArray terms;
  terms.reserve(codePoints.size() * 3);
  const auto append = [&terms](char32_t first, char32_t second) {
    if (!terms.isEmpty()) terms += ' ';
    appendCodePoint(terms, first);
    if (second != kNoSecond) appendCodePoint(terms, second);
  };
  // Texts are mostly ASCII: its characters and pairs are told apart by a table, the others
  // gathered, sorted and taken once each.
  std::bitset<128 * 129> seenAscii;  // first * 129 + (second, or 128 for none)
  std::vector<std::pair<char32_t, char32_t>> others;
  const auto add = [&](char32_t first, char32_t second) {
    if (first < 128 && (second < 128 || second == kNoSecond)) {
      const size_t slot = first * 129 + (second == kNoSecond ? 128 : second);
      if (seenAscii[slot]) return;
      seenAscii[slot] = true;
      append(first, second);
    } else {
      others.emplace_back(first, second);
    }
  };
  for (qsizetype i = 0; i < codePoints.size(); ++i) {
    add(codePoints[i], kNoSecond);
    if (i + 1 < codePoints.size()) add(codePoints[i], codePoints[i + 1]);
  }
  std::sort(others.begin(), others.end());
  others.erase(std::unique(others.begin(), others.end()), others.end());
  for (const auto& [first, second] : others) append(first, second);
  return terms;
}

QString shortIndexTerm(const QString& folded) {
  QByteArray term;
  for (uint codePoint : folded.toUcs4()) appendCodePoint(term, codePoint);
  return QString::fromLatin1(term);
}

QString foldedStartOf(const QString& column) {
  return "substr(" + column + ", 1, " + QString::number(kFoldedStartLength) + ")";
}

QString foldedStartIndexName(const EntityDescription& entity, const AttributeDescription& attribute) {
  return foldedTableName(entity) + "_" + attribute.name + "_start";
}

QString foldedStartIndexSql(const EntityDescription& entity, const AttributeDescription& attribute) {
  return QString("CREATE INDEX %1 ON %2 (%3)")
      .arg(quotedIdentifier(foldedStartIndexName(entity, attribute)), quotedIdentifier(foldedTableName(entity)),
           foldedStartOf(quotedIdentifier(foldedColumnName(attribute))));
}

}  // namespace qd
