#include "platform/store/short_search.h"

#include "platform/store/sql_predicate.h"

#include <QSet>

namespace qd {
namespace {

void appendCodePoint(QString& term, char32_t codePoint) {
  term += QLatin1Char('u');
  term += QString::number(static_cast<uint>(codePoint), 16);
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

QString shortIndexTerms(const QString& folded) {
  const QList<uint> codePoints = folded.toUcs4();
  QSet<quint64> seen;
  QString terms;
  const auto add = [&](char32_t first, std::optional<char32_t> second) {
    const quint64 key = (quint64{first} << 32) | (second ? *second + 1 : 0);
    if (seen.contains(key)) return;
    seen.insert(key);
    if (!terms.isEmpty()) terms += QLatin1Char(' ');
    appendCodePoint(terms, first);
    if (second) appendCodePoint(terms, *second);
  };
  for (qsizetype i = 0; i < codePoints.size(); ++i) {
    add(codePoints[i], std::nullopt);
    if (i + 1 < codePoints.size()) add(codePoints[i], codePoints[i + 1]);
  }
  return terms;
}

QString shortIndexTerm(const QString& folded) {
  QString term;
  for (uint codePoint : folded.toUcs4()) appendCodePoint(term, codePoint);
  return term;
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
