#include "platform/store/short_search.h"

#include "platform/store/sql_predicate.h"

#include <algorithm>
#include <bitset>
#include <vector>

namespace qd {
namespace {

// The second place of a term of one character: above every code point.
constexpr char32_t kNoSecond = 0x110000;

// "u" and the code point in lowercase hexadecimal, written at `out`; the end of what it wrote.
char* writeCodePoint(char* out, char32_t codePoint) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[codePoint & 0xF];
    codePoint >>= 4;
  } while (codePoint != 0);
  *out++ = 'u';
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The longest term with the blank before it: two code points of up to six digits each.
constexpr qsizetype kLongestTerm = 1 + 2 * 7;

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
  // Written into room for every term at once: a save indexes the texts of thousands of rows.
  QByteArray terms(codePoints.size() * 2 * kLongestTerm, Qt::Uninitialized);
  char* const start = terms.data();
  char* end = start;
  const auto append = [&](char32_t first, char32_t second) {
    if (end != start) *end++ = ' ';
    end = writeCodePoint(end, first);
    if (second != kNoSecond) end = writeCodePoint(end, second);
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
  terms.truncate(end - start);
  return terms;
}

QString shortIndexTerm(const QString& folded) {
  const QList<uint> codePoints = folded.toUcs4();
  QByteArray term(codePoints.size() * kLongestTerm, Qt::Uninitialized);
  char* end = term.data();
  for (uint codePoint : codePoints) end = writeCodePoint(end, codePoint);
  term.truncate(end - term.data());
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
